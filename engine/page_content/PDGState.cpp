/*
 * Reads the stroke and fill opacities of an ExtGState dictionary on demand; each getter hands
 * ReadAlpha its own cache field to fill in.
 */
#include "PDGState.h"

#include "PDDictionary.h"
#include "PDValues.h"

namespace orv {

TovPDGState::TovPDGState(TovPDDocument* document, std::string_view resourceName, TovPDDictionary* dictionary,
                         TovPDElement* owner)
    : TovPDElement(dictionary, document, owner), resourceName_(resourceName) {}

double TovPDGState::ReadAlpha(std::string_view key, double& cache) {
  // -1 marks "not read yet". An absent or non-numeric key leaves the cache at -1, so the lookup
  // runs again on the next call.
  if (cache == -1 && object_ && object_->IsDictionary()) {
    if (auto value = NumberOf(static_cast<TovPDDictionary*>(object_)->GetValue(key))) cache = *value;
  }
  return cache;
}

double TovPDGState::GetStrokeAlpha() { return ReadAlpha("CA", strokeAlpha_); }

double TovPDGState::GetFillAlpha() { return ReadAlpha("ca", fillAlpha_); }

}  // namespace orv
