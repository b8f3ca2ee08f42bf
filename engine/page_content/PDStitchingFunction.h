/*
 * Declares the type 3 function: the dictionary constructor reads it, IsOk reports whether the read
 * succeeded, and Transform evaluates the input piece by piece.
 */
#pragma once

#include <vector>

#include "PDFunction.h"

namespace orv {

// Type 3: one-input functions stitched over subdomains.
class TovPDStitchingFunction : public TovPDFunction {
 public:
  TovPDStitchingFunction() = default;
  TovPDStitchingFunction(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth);
  std::unique_ptr<TovPDFunction> Copy() const override { return std::make_unique<TovPDStitchingFunction>(); }
  int32_t GetKind() const override { return 3; }
  void Transform(const TValues& inputs, TValues& outputs) const override;
  bool IsOk() const override { return ok_; }

 private:
  bool Read(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth);
  bool ReadFunctions(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth);
  bool ReadBounds(const TovPDDictionary& dictionary);

  std::vector<std::unique_ptr<TovPDFunction>> functions_;
  // One entry more than functions_: the domain ends around the inner bounds.
  std::vector<double> bounds_;
  std::vector<double> encode_;
  // Per subfunction, the encode width over the subdomain width; 0 for an empty subdomain.
  std::vector<double> factor_;
  bool ok_ = false;
};

}  // namespace orv
