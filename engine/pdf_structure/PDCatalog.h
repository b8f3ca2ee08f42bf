#pragma once

#include <memory>

#include "PDElement.h"

namespace orv {

class TovPDDictionary;
class TovPDPageTree;

// The document catalog: the page tree and the interactive form.
class TovPDCatalog : public TovPDElement {
 public:
  // catalog is borrowed from the document.
  TovPDCatalog(TovPDDocument* document, TovPDDictionary* catalog);
  ~TovPDCatalog() override;

  // The page tree over /Pages, made on first request.
  TovPDPageTree* GetPageTree();
  // /AcroForm, resolved, or nullptr.
  TovPDBaseObject* GetAcroForm();
  void Update() override;

 private:
  std::unique_ptr<TovPDPageTree> pageTree_;
  TovPDBaseObject* acroForm_ = nullptr;
  bool acroFormRead_ = false;
};

}  // namespace orv
