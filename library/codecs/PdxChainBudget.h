#pragma once

#include <cstddef>
#include <cstdint>

// One decode budget for a whole /Filter chain: each filter's budget from its
// own input let a few expanding filters multiply it (four RunLength stages on
// a few bytes wrote gigabytes).
namespace orv::pdx {

class TPDFChainBudget {
 public:
  // The budget of the stored data the chain starts from.
  explicit TPDFChainBudget(size_t storedSize);
  // The most output the next filter may give, on input of this size: what
  // the chain has left where that is less than the filter's own budget,
  // else SIZE_MAX (its own budget decides, as for a lone filter).
  size_t StageLimit(size_t input) const;
  // Books a filter's output against what is left.
  void Spend(size_t output);

 private:
  uint64_t left_;
};

}  // namespace orv::pdx
