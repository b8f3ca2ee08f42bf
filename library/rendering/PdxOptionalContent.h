#pragma once

#include <map>
#include <set>
#include <string_view>

#include "PdxStructure.h"

namespace orv::pdx {

// Which optional content a page shows: the groups the document's default
// configuration turns off, and the membership dictionaries and visibility
// expressions over them that /OC entries name (ISO 32000-1, 8.11).
class TPDFOptionalContent {
 public:
  // properties: the document's /OCProperties (not owned, may be null);
  // printing reads a group's print state where a viewer reads its view state.
  void Read(TPDFDictionary* properties, TPDFLookupObject lookup, bool printing);
  // Whether content whose /OC is this object (a group or a membership
  // dictionary) is hidden; anything else hides nothing.
  bool Hidden(TPDFObject* entry) const;

 private:
  // An expression's arrays, each evaluated once a call: shared and looping
  // arrays cost one visit each.
  using TKnownTerms = std::map<const TPDFObject*, bool>;

  TPDFObject* Resolve(TPDFObject* object) const;
  TPDFObject* Entry(TPDFDictionary* dictionary, std::string_view key) const;
  bool GroupOn(TPDFDictionary& group) const;
  bool MembershipOn(TPDFDictionary& membership) const;
  bool ExpressionOn(TPDFObject* expression, int depth, TKnownTerms& known) const;

  std::set<const TPDFObject*> off_;
  TPDFLookupObject lookup_;
  bool printing_ = false;
};

}  // namespace orv::pdx
