#pragma once

#include <memory>

#include "PDElement.h"

namespace orv {

class TovPDDictionary;
class TovPDOptionalContent;
class TovPDPageTree;

// The document catalog: the page tree, the interactive form and what the
// optional content's default configuration shows.
class TovPDCatalog : public TovPDElement {
 public:
  // catalog is borrowed from the document.
  TovPDCatalog(TovPDDocument* document, TovPDDictionary* catalog);
  ~TovPDCatalog() override;

  // The page tree over /Pages, made on first request.
  TovPDPageTree* GetPageTree();
  // /AcroForm, resolved, or nullptr.
  TovPDBaseObject* GetAcroForm();
  // Over /OCProperties, made on first request.
  const TovPDOptionalContent& GetOptionalContent();
  void Update() override;

 private:
  std::unique_ptr<TovPDPageTree> pageTree_;
  TovPDBaseObject* acroForm_ = nullptr;
  bool acroFormRead_ = false;
  std::unique_ptr<TovPDOptionalContent> optionalContent_;
};

}  // namespace orv
