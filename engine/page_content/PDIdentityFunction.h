/*
 * Declares the Identity function. It is always valid, reports kind 0 like the base class, and
 * copies the whole input array to the output.
 */
#pragma once

#include "PDFunction.h"

namespace orv {

// The name Identity: copies its 32 inputs.
class TovPDIdentityFunction : public TovPDFunction {
 public:
  TovPDIdentityFunction();
  std::unique_ptr<TovPDFunction> Copy() const override;
  int32_t GetKind() const override { return 0; }
  void Transform(const TValues& inputs, TValues& outputs) const override { outputs = inputs; }
  bool IsOk() const override { return true; }
};

}  // namespace orv
