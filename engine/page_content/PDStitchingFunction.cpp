/*
 * Reads a type 3 function dictionary, with its subfunctions, Bounds and Encode, and evaluates it.
 * Transform picks the subdomain that holds the input and maps the input linearly into that
 * subfunction's encoded interval. Read calls ReadDomainAndRange, ReadFunctions and ReadBounds in
 * that order, because the bounds need the domain and the function count, and ok_ records whether
 * every step succeeded.
 */
#include "PDStitchingFunction.h"

#include "PDArray.h"
#include "PDDictionary.h"
#include "PDValues.h"

namespace orv {

TovPDStitchingFunction::TovPDStitchingFunction(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth) {
  ok_ = Read(dictionary, budget, depth);
}

bool TovPDStitchingFunction::Read(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth) {
  // Stitching takes exactly one input.
  if (!ReadDomainAndRange(dictionary) || m_ != 1) return false;
  if (!ReadFunctions(dictionary, budget, depth) || !ReadBounds(dictionary)) return false;
  size_t k = functions_.size();
  // Encode must hold exactly two numbers per subfunction.
  auto encode = NumbersOf(dictionary.GetValue("Encode"), 2 * k);
  if (!encode) return false;
  encode_ = *encode;
  factor_.assign(k, 0.0);
  for (size_t i = 0; i < k; ++i) {
    double extent = bounds_[i + 1] - bounds_[i];
    // With subdomain [0, 0.5] and encode [0, 1] the factor is 2, so x 0.25 becomes 0.5. A
    // zero-width subdomain keeps factor 0, so its input maps to the encode start instead of being
    // divided by zero.
    if (extent != 0.0) factor_[i] = (encode_[2 * i + 1] - encode_[2 * i]) / extent;
  }
  // ReadFunctions has already checked that the other subfunctions match the first one's output
  // count.
  n_ = functions_.front()->GetOutputCount();
  return true;
}

bool TovPDStitchingFunction::ReadFunctions(const TovPDDictionary& dictionary, TBudget& budget, int32_t depth) {
  const TovPDBaseObject* value = dictionary.GetValue("Functions");
  if (!value || !value->IsArray()) return false;
  const auto* array = static_cast<const TovPDArray*>(value);
  for (int32_t i = 0; i < array->GetCount(); ++i) {
    // The deeper depth is passed so that nested functions are read one level down.
    auto function = CreateFunction(array->GetItem(i), budget, depth + 1);
    if (!function) return false;
    // Each subfunction after the first must take one input and give as many outputs as the first.
    if (!functions_.empty() && (function->GetInputCount() != 1 ||
                                function->GetOutputCount() != functions_.front()->GetOutputCount())) {
      return false;
    }
    functions_.push_back(std::move(function));
  }
  // An empty Functions array fails.
  return !functions_.empty();
}

bool TovPDStitchingFunction::ReadBounds(const TovPDDictionary& dictionary) {
  size_t k = functions_.size();
  const TovPDBaseObject* value = dictionary.GetValue("Bounds");
  std::vector<double> inner;
  if (value) {
    // Bounds needs k - 1 numbers and may be absent only when there is a single subfunction.
    auto numbers = NumbersOf(value, k - 1);
    if (!numbers) return false;
    inner = *numbers;
  } else if (k != 1) {
    return false;
  }
  // bounds_ ends with k + 1 entries: domain [0, 1] with Bounds [0.3] gives [0, 0.3, 1].
  bounds_.push_back(domain_[0].first);
  bounds_.insert(bounds_.end(), inner.begin(), inner.end());
  bounds_.push_back(domain_[0].second);
  return true;
}

void TovPDStitchingFunction::Transform(const TValues& inputs, TValues& outputs) const {
  double x = ClipToDomain(0, inputs[0]);
  size_t k = functions_.size();
  size_t i = 0;
  while (i + 1 < k && !(x < bounds_[i + 1])) ++i;
  // Zero-filled; only sub[0] carries the encoded input.
  TValues sub{};
  sub[0] = (x - bounds_[i]) * factor_[i] + encode_[2 * i];
  functions_[i]->Transform(sub, outputs);
}

}  // namespace orv
