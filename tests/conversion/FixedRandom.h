#pragma once

#include "RandomSource.h"

namespace orvtest {

// Answers the same number every time, so written identifiers are known and
// any id that must be unique collides unless the writer prevents it.
class FixedRandom : public orv::TRandomSource {
 public:
  explicit FixedRandom(int value) : value_(value) {}
  int Random(int range) override { return value_ < range ? value_ : 0; }

 private:
  int value_;
};

}  // namespace orvtest
