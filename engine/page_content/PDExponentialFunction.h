/*
 * Declares the type 2 function, which reports kind 2 and is ok only when the dictionary
 * constructor read every entry; c0_, c1_ and exponent_ hold what Transform evaluates.
 */
#pragma once

#include "PDFunction.h"

namespace orv {

// Type 2: C0 + x^N × (C1 − C0).
class TovPDExponentialFunction : public TovPDFunction {
 public:
  TovPDExponentialFunction() = default;
  explicit TovPDExponentialFunction(const TovPDDictionary& dictionary);
  std::unique_ptr<TovPDFunction> Copy() const override { return std::make_unique<TovPDExponentialFunction>(); }
  int32_t GetKind() const override { return 2; }
  void Transform(const TValues& inputs, TValues& outputs) const override;
  bool IsOk() const override { return ok_; }

 private:
  bool Read(const TovPDDictionary& dictionary);
  bool ReadC0(const TovPDDictionary& dictionary);
  bool ReadC1(const TovPDDictionary& dictionary);

  TValues c0_{};
  TValues c1_{};
  double exponent_ = 0.0;
  bool ok_ = false;
};

}  // namespace orv
