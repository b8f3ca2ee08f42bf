/*
 * Decides which optional content is hidden. Read rebuilds the set of groups the default
 * configuration turns off and stores the lookup and printing flag that later queries use, so it
 * must run before Hidden. Hidden sends a membership dictionary (type OCMD) to MembershipOn and any
 * other dictionary to GroupOn. MembershipOn either evaluates a visibility expression through the
 * recursive ExpressionOn or combines GroupOn over its groups by policy.
 */
#include "PdxOptionalContent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Limits.h"

namespace orv::pdx {

namespace {

enum class TMembershipPolicy { AnyOn, AllOn, AnyOff, AllOff };

// An absent or unrecognised /P name falls back to AnyOn, as an explicit AnyOn does.
TMembershipPolicy PolicyOf(const TPDFName* name) {
  if (!name) return TMembershipPolicy::AnyOn;
  if (name->Value == "AllOn") return TMembershipPolicy::AllOn;
  if (name->Value == "AnyOff") return TMembershipPolicy::AnyOff;
  if (name->Value == "AllOff") return TMembershipPolicy::AllOff;
  return TMembershipPolicy::AnyOn;
}

bool IsMembership(TPDFDictionary& dictionary) { return dictionary.GetTypeName() == "OCMD"; }

}  // namespace

void TPDFOptionalContent::Read(TPDFDictionary* properties, TPDFLookupObject lookup, bool printing) {
  off_.clear();
  lookup_ = std::move(lookup);
  printing_ = printing;
  auto* config = PdxCast<TPDFDictionary>(Entry(properties, "D"));
  // Resolves each item of the array under key and hands it to act; a missing dictionary or an
  // entry that is no array does nothing.
  auto each = [this](TPDFDictionary* dictionary, std::string_view key, auto act) {
    auto* groups = PdxCast<TPDFArray>(Entry(dictionary, key));
    for (int32_t i = 0; groups && i < groups->GetCount(); ++i) act(Resolve(groups->GetItem(i)));
  };
  auto hide = [this](TPDFObject* group) { off_.insert(group); };
  auto* base = PdxCast<TPDFName>(Entry(config, "BaseState"));
  // With base state OFF every listed group starts off and the ON list turns some back on;
  // otherwise nothing is off yet, so ON would change nothing. OFF is applied last either way, so a
  // group named in both ON and OFF ends off.
  if (config && base && base->Value == "OFF") {
    each(properties, "OCGs", hide);
    each(config, "ON", [this](TPDFObject* group) { off_.erase(group); });
  }
  each(config, "OFF", hide);
}

bool TPDFOptionalContent::Hidden(TPDFObject* entry) const {
  auto* dictionary = PdxCast<TPDFDictionary>(entry);
  if (!dictionary) return false;
  return IsMembership(*dictionary) ? !MembershipOn(*dictionary) : !GroupOn(*dictionary);
}

TPDFObject* TPDFOptionalContent::Resolve(TPDFObject* object) const { return ResolveThrough(lookup_, object); }

TPDFObject* TPDFOptionalContent::Entry(TPDFDictionary* dictionary, std::string_view key) const {
  return dictionary ? Resolve(dictionary->GetValue(key)) : nullptr;
}

// Off in the default configuration, or by its own usage: the view state
// (the print state when printing).
bool TPDFOptionalContent::GroupOn(TPDFDictionary& group) const {
  // Looked up by address: the group must be the same object Read resolved.
  if (off_.count(&group)) return false;
  auto* usage = PdxCast<TPDFDictionary>(Entry(&group, "Usage"));
  auto* event = PdxCast<TPDFDictionary>(Entry(usage, printing_ ? "Print" : "View"));
  auto* state = PdxCast<TPDFName>(Entry(event, printing_ ? "PrintState" : "ViewState"));
  return !state || state->Value != "OFF";
}

// A visibility expression wins over the groups and their policy; groups
// that are no dictionaries count for nothing, and none at all show the content.
bool TPDFOptionalContent::MembershipOn(TPDFDictionary& membership) const {
  if (auto* expression = PdxCast<TPDFArray>(Entry(&membership, "VE"))) {
    TKnownTerms known;
    return ExpressionOn(expression, 0, known);
  }
  TPDFObject* groupsEntry = Entry(&membership, "OCGs");
  std::vector<TPDFDictionary*> groups;
  if (auto* single = PdxCast<TPDFDictionary>(groupsEntry)) groups.push_back(single);
  if (auto* list = PdxCast<TPDFArray>(groupsEntry))
    for (int32_t i = 0; i < list->GetCount(); ++i)
      if (auto* group = PdxCast<TPDFDictionary>(Resolve(list->GetItem(i)))) groups.push_back(group);
  if (groups.empty()) return true;
  auto on = [this](TPDFDictionary* group) { return GroupOn(*group); };
  switch (PolicyOf(PdxCast<TPDFName>(Entry(&membership, "P")))) {
    case TMembershipPolicy::AllOn: return std::all_of(groups.begin(), groups.end(), on);
    // AnyOff is on when at least one group is off, the negation of AllOn.
    case TMembershipPolicy::AnyOff: return !std::all_of(groups.begin(), groups.end(), on);
    case TMembershipPolicy::AllOff: return std::none_of(groups.begin(), groups.end(), on);
    case TMembershipPolicy::AnyOn: break;
  }
  return std::any_of(groups.begin(), groups.end(), on);
}

// [/And e ...], [/Or e ...], [/Not e] over groups and further expressions.
// A term past the depth bound, or of no known form, counts as on.
bool TPDFOptionalContent::ExpressionOn(TPDFObject* expression, int depth, TKnownTerms& known) const {
  TPDFObject* term = Resolve(expression);
  if (auto* group = PdxCast<TPDFDictionary>(term)) return GroupOn(*group);
  auto* array = PdxCast<TPDFArray>(term);
  // An array of fewer than two items, such as a lone [/Not], counts as on; a self-referring array
  // recurses until the depth bound stops it.
  if (!array || array->GetCount() < 2 || depth >= limits::kMaxReferenceDepth) return true;
  // A shared sub-array already evaluated in this call returns its stored result instead of being
  // walked again.
  if (const auto found = known.find(array); found != known.end()) return found->second;
  auto* op = PdxCast<TPDFName>(array->GetItem(0));
  const std::string_view name = op ? std::string_view(op->Value) : std::string_view();
  bool on = true;
  if (name == "Not") {
    on = !ExpressionOn(array->GetItem(1), depth + 1, known);
  } else if (name == "And" || name == "Or") {
    // And starts on and any off term turns it off; Or starts off and any on term turns it on.
    // Every term is evaluated, with no early exit: [/Or g1 g2] with g1 off and g2 on gives on. An
    // unknown operator leaves on true.
    const bool all = name == "And";
    on = all;
    for (int32_t i = 1; i < array->GetCount(); ++i)
      if (ExpressionOn(array->GetItem(i), depth + 1, known) != all) on = !all;
  }
  known.emplace(array, on);
  return on;
}

}  // namespace orv::pdx
