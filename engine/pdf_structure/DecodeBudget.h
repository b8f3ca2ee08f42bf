#pragma once

#include <cstdint>
#include <memory>

#include "Limits.h"

namespace orv {

// Bounds the output of one decoding pass against decompression bombs: a
// filter may produce orv::limits::DecodeBudget of the input it has consumed.
class TovDecodeBudget {
 public:
  void Restart() {
    consumed_ = 0;
    produced_ = 0;
    if (first_) chain_->Restart();
  }
  void Consume(uint64_t count = 1) {
    consumed_ += count;
    if (first_) chain_->Consume(count);
  }
  // Books count more output bytes; false (nothing booked) past the budget,
  // or past the chain's.
  bool Produce(uint64_t count) {
    if (produced_ + count > limits::DecodeBudget(consumed_)) return false;
    if (chain_ && !chain_->Produce(count)) return false;
    produced_ += count;
    return true;
  }
  // Makes this the budget of one filter of a /Filter chain. The chain's
  // filters share one budget, that of the stored data the first of them
  // reads, for all they give: each one's own, from its input, let expanding
  // filters multiply it.
  void JoinChain(std::shared_ptr<TovDecodeBudget> chain, bool first) {
    chain_ = std::move(chain);
    first_ = first;
  }

 private:
  uint64_t consumed_ = 0;
  uint64_t produced_ = 0;
  std::shared_ptr<TovDecodeBudget> chain_;
  bool first_ = false;  // books what it reads into chain_
};

}  // namespace orv
