#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "PDElement.h"

namespace orv {

class TovPDCatalog;
class TovPDDictionary;
class TovPDIndirectRef;
class TovPDInheritedProperty;
class TovPDPage;

// The page tree, walked once in document order into a flat list of pages,
// each with the attributes it inherits. The tree owns its pages.
class TovPDPageTree : public TovPDElement {
 public:
  // pages: the root Pages dictionary (borrowed; may be nullptr).
  TovPDPageTree(TovPDDocument* document, TovPDBaseObject* pages, TovPDCatalog* catalog);
  ~TovPDPageTree() override;

  // The root's /Count, but never more than the pages the walk finds: a
  // /Count that overstates must not lose the pages that are there. Without
  // an integer /Count, the pages found.
  int32_t GetPageCount();
  // The page numbered pageNumber (1-based), or nullptr for a negative number
  // or one beyond the count. 0 raises EListError, as a list would.
  TovPDPage* GetPage(int32_t pageNumber);
  // Writing side: flattens the tree into one /Kids array; a same-named
  // XObject that is the same object on several pages is referred to as one.
  void Update() override;

 private:
  void BuildPages();
  void Walk(TovPDBaseObject* node, const std::shared_ptr<TovPDInheritedProperty>& parent,
            std::vector<bool>& visited, int depth);
  void AddPage(TovPDDictionary& kid, const std::shared_ptr<TovPDInheritedProperty>& record);
  void MergeXObjects();

  std::vector<std::unique_ptr<TovPDPage>> pages_;
  std::vector<std::unique_ptr<TovPDIndirectRef>> pageReferences_;
  bool built_ = false;
  int32_t pageCounter_ = 0;
  bool modified_ = false;
};

}  // namespace orv
