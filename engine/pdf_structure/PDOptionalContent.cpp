/*
 * Decides which optional content the default configuration hides. The constructor fills off_ with
 * the groups that configuration turns off. GroupOn checks that set and a group's view usage,
 * MembershipOn applies a membership dictionary's /VE expression or its /P policy over its groups,
 * and ExpressionOn walks expressions recursively with a memo that lasts one call. IsHidden caches
 * its answer per document-owned dictionary in hidden_ but judges inline entries each time, and
 * HidesObject and HiddenByOptionalContent reach the /OC entry of an annotation dictionary or an
 * XObject stream.
 */
#include "PDOptionalContent.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "Limits.h"
#include "PDArray.h"
#include "PDCatalog.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDName.h"
#include "PDStream.h"

namespace orv {

namespace {

// The four /P policies of a membership dictionary; PolicyOf maps anything it does not recognise to
// AnyOn.
enum class TMembershipPolicy { AnyOn, AllOn, AnyOff, AllOff };

TovPDDictionary* AsDictionary(TovPDBaseObject* value) {
  return value && value->IsDictionary() ? static_cast<TovPDDictionary*>(value) : nullptr;
}

TovPDArray* AsArray(TovPDBaseObject* value) {
  return value && value->IsArray() ? static_cast<TovPDArray*>(value) : nullptr;
}

TovPDBaseObject* Entry(TovPDDictionary* dictionary, std::string_view key) {
  return dictionary ? dictionary->GetValue(key) : nullptr;
}

// False for a null pointer, so an absent entry never matches a name.
bool NameIs(const TovPDBaseObject* value, std::string_view name) { return value && value->NameEquals(name); }

TMembershipPolicy PolicyOf(const TovPDBaseObject* policy) {
  if (NameIs(policy, "AllOn")) return TMembershipPolicy::AllOn;
  if (NameIs(policy, "AnyOff")) return TMembershipPolicy::AnyOff;
  if (NameIs(policy, "AllOff")) return TMembershipPolicy::AllOff;
  // AnyOn covers both an absent /P and any unknown name.
  return TMembershipPolicy::AnyOn;
}

template <typename TAct>
void ForEachItem(TovPDBaseObject* list, TAct act) {
  // A value that is not an array yields no items, and null items are skipped.
  TovPDArray* array = AsArray(list);
  for (int32_t i = 0; array && i < array->GetCount(); ++i)
    if (TovPDBaseObject* item = array->GetItem(i)) act(item);
}

}  // namespace

TovPDOptionalContent::TovPDOptionalContent(TovPDBaseObject* properties) {
  TovPDDictionary* all = AsDictionary(properties);
  TovPDDictionary* config = AsDictionary(Entry(all, "D"));
  if (!config) return;
  // With /BaseState /OFF every group in /OCGs starts off and the /ON list turns groups back on.
  // The /OFF list is applied last under any base state, so a group listed in both /ON and /OFF
  // ends up off.
  if (NameIs(Entry(config, "BaseState"), "OFF")) {
    ForEachItem(Entry(all, "OCGs"), [this](TovPDBaseObject* group) { off_.insert(group); });
    ForEachItem(Entry(config, "ON"), [this](TovPDBaseObject* group) { off_.erase(group); });
  }
  ForEachItem(Entry(config, "OFF"), [this](TovPDBaseObject* group) { off_.insert(group); });
}

bool TovPDOptionalContent::IsHidden(TovPDBaseObject* entry, TovOCEntryOwner owner) const {
  TovPDDictionary* dictionary = AsDictionary(entry);
  if (!dictionary) return false;
  // Inline entries bypass hidden_, since the next operator's dictionary may occupy the same
  // address.
  if (owner == TovOCEntryOwner::Operator) return Hides(*dictionary);
  if (const auto known = hidden_.find(dictionary); known != hidden_.end()) return known->second;
  const bool hidden = Hides(*dictionary);
  hidden_.emplace(dictionary, hidden);
  return hidden;
}

bool TovPDOptionalContent::Hides(TovPDDictionary& dictionary) const {
  // A dictionary typed /OCMD is a membership dictionary; every other dictionary is judged as a
  // group.
  const bool membership = NameIs(Entry(&dictionary, "Type"), "OCMD");
  return membership ? !MembershipOn(dictionary) : !GroupOn(dictionary);
}

bool TovPDOptionalContent::HidesObject(TovPDBaseObject* object) const {
  // A stream keeps its /OC in its dictionary; anything that is neither stream nor dictionary hides
  // nothing.
  TovPDDictionary* dictionary =
      object && object->IsStream() ? static_cast<TovPDStream*>(object)->GetDictionary() : AsDictionary(object);
  return dictionary && IsHidden(dictionary->GetValue("OC"));
}

bool HiddenByOptionalContent(TovPDDocument* document, TovPDBaseObject* object) {
  TovPDCatalog* catalog = document ? document->GetCatalog() : nullptr;
  return catalog && catalog->GetOptionalContent().HidesObject(object);
}

// Off in the default configuration, or by its own view usage.
bool TovPDOptionalContent::GroupOn(TovPDDictionary& group) const {
  // off_ holds pointers, so only the very objects listed in /OCProperties match.
  if (off_.count(&group)) return false;
  TovPDDictionary* view = AsDictionary(Entry(AsDictionary(Entry(&group, "Usage")), "View"));
  return !NameIs(Entry(view, "ViewState"), "OFF");
}

// A visibility expression wins over the groups and their policy; items of
// /OCGs that are no dictionaries count for nothing, and no groups at all
// show the content.
bool TovPDOptionalContent::MembershipOn(TovPDDictionary& membership) const {
  // A /VE that is not an array is ignored, and the /OCGs and /P route is used instead.
  if (TovPDBaseObject* expression = AsArray(Entry(&membership, "VE"))) {
    TJudged judged;
    return ExpressionOn(expression, 0, judged);
  }
  std::vector<TovPDDictionary*> groups;
  TovPDBaseObject* listed = Entry(&membership, "OCGs");
  // /OCGs may be a single dictionary; ForEachItem then does nothing with it, so that group is
  // counted once.
  if (TovPDDictionary* single = AsDictionary(listed)) groups.push_back(single);
  ForEachItem(listed, [&groups](TovPDBaseObject* item) {
    if (TovPDDictionary* group = AsDictionary(item)) groups.push_back(group);
  });
  if (groups.empty()) return true;
  const auto on = [this](TovPDDictionary* group) { return GroupOn(*group); };
  switch (PolicyOf(Entry(&membership, "P"))) {
    case TMembershipPolicy::AllOn: return std::all_of(groups.begin(), groups.end(), on);
    // AnyOff is on unless every group is on. For example, with A on and B off, all_of is false, so
    // the result is on.
    case TMembershipPolicy::AnyOff: return !std::all_of(groups.begin(), groups.end(), on);
    case TMembershipPolicy::AllOff: return std::none_of(groups.begin(), groups.end(), on);
    // AnyOn falls through to any_of below.
    case TMembershipPolicy::AnyOn: break;
  }
  return std::any_of(groups.begin(), groups.end(), on);
}

// [/And e ...], [/Or e ...], [/Not e] over groups and further expressions.
// A term past the reference depth, or of no known form, counts as on.
bool TovPDOptionalContent::ExpressionOn(TovPDBaseObject* term, int depth, TJudged& judged) const {
  if (TovPDDictionary* group = AsDictionary(term)) return GroupOn(*group);
  TovPDArray* array = AsArray(term);
  // An array holding only an operator, such as [/Not], is treated as on, as is any non-array,
  // non-dictionary term.
  if (!array || array->GetCount() < 2 || depth >= limits::kMaxReferenceDepth) return true;
  if (const auto known = judged.find(array); known != judged.end()) return known->second;
  // An expression that contains itself meets itself as on, once.
  judged.emplace(array, true);
  const TovPDBaseObject* op = array->GetItem(0);
  bool on = true;
  // /Not reads only the second item and ignores any further items.
  if (NameIs(op, "Not")) {
    on = !ExpressionOn(array->GetItem(1), depth + 1, judged);
  } else if (NameIs(op, "And") || NameIs(op, "Or")) {
    const bool all = NameIs(op, "And");
    on = all;
    // And starts true and turns false at the first off operand; Or starts false and turns true at
    // the first on operand. Every operand is still evaluated. For example, [/And A B] with A on
    // and B off gives true, then false.
    for (int32_t i = 1; i < array->GetCount(); ++i)
      if (ExpressionOn(array->GetItem(i), depth + 1, judged) != all) on = !all;
  }
  // Overwrites the provisional true, so later references to this array in the same call see its
  // real result.
  judged[array] = on;
  return on;
}

}  // namespace orv
