#pragma once

#include <cstdint>

namespace orv {

// What the serialisers need from the cross-reference table they renumber
// objects into.
class TovPDXRefIntf {
 public:
  virtual ~TovPDXRefIntf() = default;
  virtual int32_t GetLastObjectNumber() = 0;
  virtual void SetLastObjectNumber(int32_t number) = 0;
  // type: 0 free, 1 in use, 2 compressed.
  virtual void SetEntry(int32_t index, int32_t offset, int32_t generation, uint8_t type) = 0;
};

}  // namespace orv
