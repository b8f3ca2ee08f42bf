#pragma once

#include <cstdint>

#include "ovObject.h"

namespace orv {

// One cross-reference entry. In use (type 1): offset is the file offset.
// Compressed (type 2): offset is the object stream's number and generation
// the object's index inside it. An entry not set yet has offset -1.
class TovPDXRefEntry : public TovObject {
 public:
  static constexpr uint8_t kFree = 0;
  static constexpr uint8_t kInUse = 1;
  static constexpr uint8_t kCompressed = 2;

  TovPDXRefEntry() = default;
  TovPDXRefEntry(int32_t offset, int32_t generation, uint8_t type)
      : offset_(offset), generation_(generation), type_(type) {}

  int32_t GetOffset() const { return offset_; }
  int32_t GetGeneration() const { return generation_; }
  uint8_t GetType() const { return type_; }
  bool IsSet() const { return offset_ != -1; }

 private:
  int32_t offset_ = -1;
  int32_t generation_ = -1;
  uint8_t type_ = kFree;
};

}  // namespace orv
