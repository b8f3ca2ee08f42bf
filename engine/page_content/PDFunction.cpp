/*
 * Builds function objects from PDF function definitions. A name, dictionary or stream selects a
 * subclass by /FunctionType, and a shared budget plus a depth bound the size of nested stitching
 * trees. SharedFunction caches one function per indirect object in the document.
 * ReadDomainAndRange and the clip helpers give subclasses their input and output bounds.
 */
#include "PDFunction.h"

#include <algorithm>

#include "Limits.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDExponentialFunction.h"
#include "PDIdentityFunction.h"
#include "PDPostScriptFunction.h"
#include "PDSampledFunction.h"
#include "PDStitchingFunction.h"
#include "PDStream.h"
#include "PDValues.h"

namespace orv {

namespace {

// Sampled (0) and PostScript (4) functions carry their data in the stream body, so a plain
// dictionary gives nullptr; type 1 or any other number also gives nullptr.
std::unique_ptr<TovPDFunction> MakeOfType(int32_t type, TovPDBaseObject& object, const TovPDDictionary& dictionary,
                                          TovPDFunction::TBudget& budget, int32_t depth) {
  switch (type) {
    case 0:
      if (!object.IsStream()) return nullptr;
      return std::make_unique<TovPDSampledFunction>(static_cast<TovPDStream&>(object));
    case 2:
      return std::make_unique<TovPDExponentialFunction>(dictionary);
    case 3:
      return std::make_unique<TovPDStitchingFunction>(dictionary, budget, depth);
    case 4:
      if (!object.IsStream()) return nullptr;
      return std::make_unique<TovPDPostScriptFunction>(static_cast<TovPDStream&>(object));
    default:
      return nullptr;
  }
}

}  // namespace

std::unique_ptr<TovPDFunction> TovPDFunction::CreateFunction(TovPDBaseObject* object, int32_t depth) {
  // Each top-level call starts a fresh budget, which stitching children share through the other
  // overload.
  TBudget budget;
  return CreateFunction(object, budget, depth);
}

std::unique_ptr<TovPDFunction> TovPDFunction::CreateFunction(TovPDBaseObject* object, TBudget& budget, int32_t depth) {
  // A stitching function that contains itself would recurse without end.
  if (!object || depth > limits::kMaxReferenceDepth || budget.built >= limits::kMaxFunctionTreeSize) return nullptr;
  // Counts every node tried, built or not, so a wide tree stops at limits::kMaxFunctionTreeSize
  // just as a deep one stops at kMaxReferenceDepth.
  ++budget.built;
  if (object->IsName()) {
    if (object->NameEquals("Identity")) return std::make_unique<TovPDIdentityFunction>();
    return nullptr;
  }
  const TovPDDictionary* dictionary = nullptr;
  if (object->IsStream()) {
    dictionary = static_cast<TovPDStream*>(object)->GetDictionary();
  } else if (object->IsDictionary()) {
    dictionary = static_cast<TovPDDictionary*>(object);
  }
  if (!dictionary) return nullptr;
  auto type = IntegerOf(dictionary->GetValue("FunctionType"));
  if (!type) return nullptr;
  auto function = MakeOfType(*type, *object, *dictionary, budget, depth);
  // A subclass that failed to read its entries is discarded.
  if (!function || !function->IsOk()) return nullptr;
  return function;
}

std::shared_ptr<const TovPDFunction> TovPDFunction::SharedFunction(TovPDBaseObject* object, TovPDDocument* document,
                                                                   int32_t depth) {
  if (!document || !object || !object->IsIndirect()) return CreateFunction(object, depth);
  // Keyed by object and generation number, so every use of the same indirect function shares one
  // instance.
  auto& slot = document->SharedElement(object->GetObjectNumber(), object->GetGenerationNumber());
  if (auto function = std::dynamic_pointer_cast<const TovPDFunction>(slot)) return function;
  std::shared_ptr<const TovPDFunction> function = CreateFunction(object, depth);
  // A slot that holds another element kind is left as it is, and a failed build stores nothing, so
  // the build is tried again next time.
  if (!slot) slot = function;
  return function;
}

// By default the outputs are left untouched.
void TovPDFunction::Transform(const TValues&, TValues&) const {}

bool TovPDFunction::ReadDomainAndRange(const TovPDDictionary& dictionary) {
  auto domain = NumbersOf(dictionary.GetValue("Domain"));
  // An odd count drops the last number, so 5 numbers give 2 inputs; more than kMaxValues pairs
  // make the read fail.
  if (!domain || domain->size() / 2 > kMaxValues) return false;
  m_ = static_cast<int32_t>(domain->size() / 2);
  for (int32_t i = 0; i < m_; ++i) domain_[i] = {(*domain)[2 * i], (*domain)[2 * i + 1]};
  hasRange_ = false;
  n_ = 0;
  const TovPDBaseObject* rangeValue = dictionary.GetValue("Range");
  // A missing /Range, or one that is not an array, is valid and leaves n_ at 0.
  if (!rangeValue || !rangeValue->IsArray()) return true;
  auto range = NumbersOf(rangeValue);
  if (!range || range->size() / 2 > kMaxValues) return false;
  hasRange_ = true;
  n_ = static_cast<int32_t>(range->size() / 2);
  for (int32_t j = 0; j < n_; ++j) range_[j] = {(*range)[2 * j], (*range)[2 * j + 1]};
  return true;
}

double TovPDFunction::ClipToDomain(int32_t input, double x) const {
  // The upper bound is raised to at least the lower one, as std::clamp requires; a reversed pair
  // [1 0] clamps every x to 1.
  return std::clamp(x, domain_[input].first, std::max(domain_[input].first, domain_[input].second));
}

double TovPDFunction::ClipToRange(int32_t output, double y) const {
  return std::clamp(y, range_[output].first, std::max(range_[output].first, range_[output].second));
}

}  // namespace orv
