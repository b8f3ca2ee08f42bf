/*
 * Reads and evaluates a type 2 exponential function from its dictionary. Read accepts only one
 * input; C0 and C1 then fix the output count n, checked against /Range when present, and N gives
 * the exponent. Any failure leaves the function not ok.
 */
#include "PDExponentialFunction.h"

#include <algorithm>
#include <cmath>

#include "PDDictionary.h"
#include "PDValues.h"

namespace orv {

TovPDExponentialFunction::TovPDExponentialFunction(const TovPDDictionary& dictionary) { ok_ = Read(dictionary); }

bool TovPDExponentialFunction::Read(const TovPDDictionary& dictionary) {
  if (!ReadDomainAndRange(dictionary) || m_ != 1) return false;
  if (!ReadC0(dictionary) || !ReadC1(dictionary)) return false;
  auto exponent = NumberOf(dictionary.GetValue("N"));
  if (!exponent) return false;
  exponent_ = *exponent;
  return true;
}

bool TovPDExponentialFunction::ReadC0(const TovPDDictionary& dictionary) {
  const TovPDBaseObject* value = dictionary.GetValue("C0");
  if (!value) return true;  // n from /Range, values 0
  if (!value->IsArray()) {
    // A non-array C0 stands for the single value 0, so only a one-output range fits.
    if (hasRange_ && n_ != 1) return false;
    n_ = 1;
    c0_[0] = 0.0;
    return true;
  }
  auto numbers = NumbersOf(value);
  if (!numbers || numbers->size() > kMaxValues) return false;
  // With /Range present, C0 needs one entry per output.
  if (hasRange_ && static_cast<int32_t>(numbers->size()) != n_) return false;
  n_ = static_cast<int32_t>(numbers->size());
  std::copy(numbers->begin(), numbers->end(), c0_.begin());
  return true;
}

bool TovPDExponentialFunction::ReadC1(const TovPDDictionary& dictionary) {
  const TovPDBaseObject* value = dictionary.GetValue("C1");
  if (!value) {
    // ISO 32000-1 Table 40: C0 defaults to [0.0] and C1 to [1.0].
    if (n_ == 0) n_ = 1;
    // With neither C0, C1 nor /Range, n becomes 1 and the output runs from 0 to 1.
    std::fill(c1_.begin(), c1_.begin() + n_, 1.0);
    return true;
  }
  if (!value->IsArray()) {
    if (n_ != 1) return false;
    c1_[0] = 1.0;
    return true;
  }
  // C1 must match the n set by C0 or /Range.
  auto numbers = NumbersOf(value, static_cast<size_t>(n_));
  if (!numbers) return false;
  std::copy(numbers->begin(), numbers->end(), c1_.begin());
  return true;
}

void TovPDExponentialFunction::Transform(const TValues& inputs, TValues& outputs) const {
  // Only the first input counts, clipped to the domain.
  double x = ClipToDomain(0, inputs[0]);
  double power = std::pow(x, exponent_);
  // A negative base with a fractional exponent has no real power: take 0.
  if (!std::isfinite(power)) power = 0.0;
  for (int32_t i = 0; i < n_; ++i) {
    // With C0 0, C1 1, N 2 and x 0.5, this gives 0.25.
    double y = c0_[i] + power * (c1_[i] - c0_[i]);
    // Outputs are clipped only when /Range was given.
    outputs[i] = hasRange_ ? ClipToRange(i, y) : y;
  }
}

}  // namespace orv
