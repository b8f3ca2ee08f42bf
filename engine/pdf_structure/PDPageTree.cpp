#include "PDPageTree.h"

#include <algorithm>
#include <string>

#include "Exception.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDCatalog.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDIndirectRef.h"
#include "PDInheritedProperty.h"
#include "PDInteger.h"
#include "PDPage.h"
#include "PDReader.h"
#include "PDXRef.h"

namespace orv {

namespace {

TovPDDictionary* AsDictionary(TovPDBaseObject* value) {
  return value && value->IsDictionary() ? static_cast<TovPDDictionary*>(value) : nullptr;
}

int32_t XRefSize(TovPDDocument* document) {
  TovPDBaseDoc* base = document ? document->GetBaseDoc() : nullptr;
  TovPDReader* reader = base ? base->GetReader() : nullptr;
  return reader && reader->GetXRef() ? reader->GetXRef()->GetSize() : 0;
}

// Marks an object number as visited; false when it was already. Numbers
// outside the table are not tracked.
bool Visit(int32_t number, std::vector<bool>& visited) {
  if (number <= 0 || static_cast<size_t>(number) >= visited.size()) return true;
  if (visited[static_cast<size_t>(number)]) return false;
  visited[static_cast<size_t>(number)] = true;
  return true;
}

// A kid listed by reference is marked by its number; a direct one is not.
bool Visit(const TovPDBaseObject* item, std::vector<bool>& visited) {
  return !item || !item->IsIndirectRef() || Visit(item->GetObjectNumber(), visited);
}

// The same indirect object: itself, or a copy that carries its numbers.
bool SameObject(const TovPDBaseObject* value, const TovPDBaseObject* listed) {
  return value && listed && listed->IsIndirect() &&
         (value == listed || (value->GetObjectNumber() == listed->GetObjectNumber() &&
                              value->GetGenerationNumber() == listed->GetGenerationNumber()));
}

enum class TNodeKind { Page, Pages, Other };

// A kid's /Type says what it is. Some producers leave it out; other readers
// then take a node with /Kids for a page tree node and one with /Contents or
// /MediaBox for a page, and so do we.
TNodeKind KindOf(const TovPDDictionary& kid) {
  if (kid.HasType("Page")) return TNodeKind::Page;
  if (kid.HasType("Pages") || (!kid.GetRawValue("Type") && kid.GetRawValue("Kids"))) return TNodeKind::Pages;
  if (!kid.GetRawValue("Type") && (kid.GetRawValue("Contents") || kid.GetRawValue("MediaBox")))
    return TNodeKind::Page;
  return TNodeKind::Other;
}

}  // namespace

TovPDPageTree::TovPDPageTree(TovPDDocument* document, TovPDBaseObject* pages, TovPDCatalog* catalog)
    : TovPDElement(pages, document, catalog) {}

TovPDPageTree::~TovPDPageTree() = default;

int32_t TovPDPageTree::GetPageCount() {
  BuildPages();
  const auto found = static_cast<int32_t>(pages_.size());
  TovPDDictionary* root = AsDictionary(object_);
  const TovPDBaseObject* count = root ? root->GetValue("Count") : nullptr;
  if (!count || !count->IsInteger()) return found;
  return std::clamp(static_cast<const TovPDInteger*>(count)->GetValue(), 0, found);
}

TovPDPage* TovPDPageTree::GetPage(int32_t pageNumber) {
  if (pageNumber < 0 || pageNumber > GetPageCount()) return nullptr;
  if (pageNumber == 0) throw EListError("List index out of bounds (-1)");
  return pages_[static_cast<size_t>(pageNumber - 1)].get();
}

void TovPDPageTree::BuildPages() {
  if (built_) return;
  built_ = true;
  std::vector<bool> visited(static_cast<size_t>(XRefSize(document_)), false);
  if (object_ && object_->IsIndirect()) Visit(object_->GetObjectNumber(), visited);
  Walk(object_, nullptr, visited, 0);
}

void TovPDPageTree::Walk(TovPDBaseObject* node, const std::shared_ptr<TovPDInheritedProperty>& parent,
                         std::vector<bool>& visited, int depth) {
  TovPDDictionary* dictionary = AsDictionary(node);
  if (!dictionary || depth > limits::kMaxPageTreeDepth) return;
  TovPDBaseObject* kidsValue = dictionary->GetValue("Kids");
  // A node without an array of kids holds no pages; its siblings still do.
  if (!kidsValue || !kidsValue->IsArray()) return;
  auto record = std::make_shared<TovPDInheritedProperty>(document_, node, parent);
  auto& kids = static_cast<TovPDArray&>(*kidsValue);
  for (int32_t i = 0; i < kids.GetCount(); ++i) {
    TovPDDictionary* kid = AsDictionary(kids.GetItem(i));
    if (!kid) continue;
    const TNodeKind kind = KindOf(*kid);
    if (kind == TNodeKind::Page) {
      AddPage(*kid, record);
    } else if (kind == TNodeKind::Pages && Visit(kids.GetRawItem(i), visited)) {
      // A node met before (a cycle) is walked once; a page listed twice is
      // a page each time, as other readers count it.
      Walk(kid, record, visited, depth + 1);
    }
  }
}

void TovPDPageTree::AddPage(TovPDDictionary& kid, const std::shared_ptr<TovPDInheritedProperty>& record) {
  auto page = std::make_unique<TovPDPage>(document_, &kid, this);
  page->SetNumber(++pageCounter_);
  page->SetInheritedProperty(std::make_shared<TovPDInheritedProperty>(document_, &kid, record));
  pageReferences_.push_back(std::make_unique<TovPDIndirectRef>(kid.GetObjectNumber(), kid.GetGenerationNumber()));
  pages_.push_back(std::move(page));
}

void TovPDPageTree::Update() {
  TovPDElement::Update();
  if (!built_) return;
  for (auto& page : pages_) page->Update();
  modified_ = true;
  TovPDDictionary* root = AsDictionary(object_);
  if (root && root->HasType("Pages")) {
    auto kids = std::make_unique<TovPDArray>(root->GetDocument());
    for (size_t i = 0; i < pages_.size(); ++i) {
      if (TovPDDictionary* page = pages_[i]->GetDictionary()) page->SetModified(true);
      kids->Add(pageReferences_[i]->Clone());
    }
    root->SetValue("Kids", std::move(kids));
    root->SetValue("Count", std::make_unique<TovPDInteger>(static_cast<int32_t>(pages_.size())));
  }
  MergeXObjects();
}

void TovPDPageTree::MergeXObjects() {
  std::vector<std::string> names;
  std::vector<TovPDBaseObject*> objects;
  for (auto& page : pages_) {
    TovPDDictionary* dictionary = page->GetDictionary();
    TovPDDictionary* resources = dictionary ? AsDictionary(dictionary->GetValue("Resources")) : nullptr;
    TovPDDictionary* xobjects = resources ? AsDictionary(resources->GetValue("XObject")) : nullptr;
    if (!xobjects) continue;
    std::vector<std::pair<std::string, TovPDBaseObject*>> shared;
    for (int32_t i = 0; i < xobjects->GetCount(); ++i) {
      std::string name = xobjects->GetKey(i);
      auto listed = std::find(names.begin(), names.end(), name);
      if (listed == names.end()) {
        names.push_back(name);
        objects.push_back(xobjects->GetValueAt(i));
        continue;
      }
      // Pages name their pictures independently: /Im0 of one page may be
      // another picture than /Im0 of the next.
      TovPDBaseObject* object = objects[static_cast<size_t>(listed - names.begin())];
      if (SameObject(xobjects->GetValueAt(i), object)) shared.emplace_back(name, object);
    }
    for (auto& [name, object] : shared) {
      xobjects->SetValue(name,
                         std::make_unique<TovPDIndirectRef>(object->GetObjectNumber(), object->GetGenerationNumber()));
    }
  }
}

}  // namespace orv
