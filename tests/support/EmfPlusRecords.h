#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvtest {

// One EMF+ record of an enhanced metafile's comments: type, flags and the
// data after the record header.
struct TEmfPlusRecord {
  uint16_t Type;
  uint16_t Flags;
  std::vector<uint8_t> Data;
};

// The EMF+ records of the file's comments, in order.
std::vector<TEmfPlusRecord> EmfPlusRecords(const std::string& file);

}  // namespace orvtest
