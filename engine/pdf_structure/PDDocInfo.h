#pragma once

#include "ovObject.h"

namespace orv {

class TovPDCatalog;
class TovPDDictionary;
class TovPDDocument;

// The document information dictionary. Making it sets /Producer to this
// engine's in the in-memory model; the conversion never writes the PDF back.
class TovPDDocInfo : public TovObject {
 public:
  TovPDDocInfo(TovPDDocument* document, TovPDCatalog* catalog);

  // Borrowed from the base document; nullptr when the document has no trailer.
  TovPDDictionary* GetInfo() const { return info_; }
  TovPDDocument* GetDocument() const { return document_; }
  TovPDCatalog* GetCatalog() const { return catalog_; }

 private:
  TovPDDocument* document_;
  TovPDCatalog* catalog_;
  TovPDDictionary* info_;
};

}  // namespace orv
