#pragma once

#include <map>
#include <set>

namespace orv {

class TovPDArray;
class TovPDBaseObject;
class TovPDDictionary;
class TovPDDocument;

// Who holds an /OC entry: the document (an object, or a dictionary inside
// one), or only the content operator it stands in, inline.
enum class TovOCEntryOwner { Document, Operator };

// Which optional content the document's default configuration shows (ISO
// 32000-1, 8.11): the groups it turns off (/BaseState /OFF but its /ON
// list, then its /OFF list), groups whose view usage is off, and membership
// dictionaries over them (/OCGs with the /P policy, or a /VE expression).
// Groups are told apart by object: the document keeps one object a number.
class TovPDOptionalContent {
 public:
  // properties: the catalog's /OCProperties (borrowed, may be nullptr: all shows).
  explicit TovPDOptionalContent(TovPDBaseObject* properties);

  // Whether content marked with entry (a group or a membership dictionary)
  // is hidden; anything else hides nothing. Each entry the document owns is
  // judged once; an inline one is judged afresh, as the next may take its
  // address.
  bool IsHidden(TovPDBaseObject* entry, TovOCEntryOwner owner = TovOCEntryOwner::Document) const;
  // Whether its own /OC hides object: an annotation's dictionary, or an
  // XObject's stream.
  bool HidesObject(TovPDBaseObject* object) const;

 private:
  // An expression's arrays already judged in one call: shared and looping
  // arrays cost one visit each.
  using TJudged = std::map<const TovPDBaseObject*, bool>;

  bool Hides(TovPDDictionary& dictionary) const;
  bool GroupOn(TovPDDictionary& group) const;
  bool MembershipOn(TovPDDictionary& membership) const;
  bool ExpressionOn(TovPDBaseObject* term, int depth, TJudged& judged) const;

  std::set<const TovPDBaseObject*> off_;
  mutable std::map<const TovPDBaseObject*, bool> hidden_;
};

// HidesObject under the default configuration of document's catalog;
// false without a document or catalog.
bool HiddenByOptionalContent(TovPDDocument* document, TovPDBaseObject* object);

}  // namespace orv
