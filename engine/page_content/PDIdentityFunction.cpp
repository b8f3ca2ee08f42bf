/*
 * Builds the Identity function: 32 inputs and 32 outputs, each with domain and range 0..1.
 */
#include "PDIdentityFunction.h"

namespace orv {

TovPDIdentityFunction::TovPDIdentityFunction() {
  m_ = n_ = kMaxValues;
  domain_.fill({0.0, 1.0});
  range_.fill({0.0, 1.0});
}

std::unique_ptr<TovPDFunction> TovPDIdentityFunction::Copy() const {
  return std::make_unique<TovPDIdentityFunction>();
}

}  // namespace orv
