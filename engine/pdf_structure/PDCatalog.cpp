/*
 * Wraps the catalog dictionary, builds its page tree and optional content on first request, and
 * caches the /AcroForm lookup.
 */
#include "PDCatalog.h"

#include "PDDictionary.h"
#include "PDOptionalContent.h"
#include "PDPageTree.h"

namespace orv {

TovPDCatalog::TovPDCatalog(TovPDDocument* document, TovPDDictionary* catalog)
    : TovPDElement(catalog, document, nullptr) {}

TovPDCatalog::~TovPDCatalog() = default;

TovPDPageTree* TovPDCatalog::GetPageTree() {
  if (!pageTree_) {
    // The resolved /Pages value; the page tree is built even when this is nullptr.
    TovPDBaseObject* pages = static_cast<TovPDDictionary*>(object_)->GetValue("Pages");
    pageTree_ = std::make_unique<TovPDPageTree>(document_, pages, this);
  }
  return pageTree_.get();
}

TovPDBaseObject* TovPDCatalog::GetAcroForm() {
  if (!acroFormRead_) {
    acroForm_ = static_cast<TovPDDictionary*>(object_)->GetValue("AcroForm");
    // The flag records that the lookup was done, so a missing /AcroForm is not looked up again.
    acroFormRead_ = true;
  }
  return acroForm_;
}

const TovPDOptionalContent& TovPDCatalog::GetOptionalContent() {
  if (!optionalContent_) {
    optionalContent_ =
        std::make_unique<TovPDOptionalContent>(static_cast<TovPDDictionary*>(object_)->GetValue("OCProperties"));
  }
  return *optionalContent_;
}

void TovPDCatalog::Update() {
  TovPDElement::Update();
  // Only a page tree that has already been built is updated.
  if (pageTree_) pageTree_->Update();
}

}  // namespace orv
