/*
 * Keeps one shrinking allowance for a whole filter chain: StageLimit caps each filter by it, then
 * Spend deducts that filter's output.
 */
#include "PdxChainBudget.h"

#include <algorithm>

#include "Limits.h"

namespace orv::pdx {

TPDFChainBudget::TPDFChainBudget(size_t storedSize) : left_(limits::DecodeBudget(storedSize)) {}

size_t TPDFChainBudget::StageLimit(size_t input) const {
  return left_ < limits::DecodeBudget(input) ? static_cast<size_t>(left_) : SIZE_MAX;
}

// Clamped, so overspending leaves zero rather than a wrapped value.
void TPDFChainBudget::Spend(size_t output) { left_ -= std::min<uint64_t>(left_, output); }

}  // namespace orv::pdx
