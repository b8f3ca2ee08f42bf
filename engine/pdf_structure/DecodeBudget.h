#pragma once

#include <cstdint>

#include "Limits.h"

namespace orv {

// Bounds the output of one decoding pass against decompression bombs: a
// filter may produce orv::limits::DecodeBudget of the input it has consumed.
class TovDecodeBudget {
 public:
  void Restart() {
    consumed_ = 0;
    produced_ = 0;
  }
  void Consume(uint64_t count = 1) { consumed_ += count; }
  // Books count more output bytes; false (nothing booked) past the budget.
  bool Produce(uint64_t count) {
    if (produced_ + count > limits::DecodeBudget(consumed_)) return false;
    produced_ += count;
    return true;
  }

 private:
  uint64_t consumed_ = 0;
  uint64_t produced_ = 0;
};

}  // namespace orv
