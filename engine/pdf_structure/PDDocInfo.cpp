/*
 * Wraps the base document's information dictionary and, when there is one, replaces its /Producer
 * with the engine's own.
 */
#include "PDDocInfo.h"

#include "PDBaseDoc.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDString.h"

namespace orv {

TovPDDocInfo::TovPDDocInfo(TovPDDocument* document, TovPDCatalog* catalog)
    : document_(document), catalog_(catalog), info_(document->GetBaseDoc()->GetInfo()) {
  if (info_) info_->SetValue("Producer", std::make_unique<TovPDString>(TovPDBaseDoc::kProducer, false));
}

}  // namespace orv
