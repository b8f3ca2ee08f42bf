/*
 * Opens an input through a buffered file-stream window and the cross-reference reader on it, then
 * serves objects and copies of the trailer from that reader; Open must run before Fetch, which
 * raises ExInvalidStream otherwise, while GetTrailer gives nullptr.
 */
#include "PDReader.h"

#include "FileStream.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDXRef.h"

namespace orv {

TovPDReader::TovPDReader(TovPDDocumentIntf* document) : document_(document) {}

TovPDReader::~TovPDReader() = default;

bool TovPDReader::Open(std::shared_ptr<TStream> stream) {
  input_ = std::move(stream);
  stream_ = std::make_shared<TovFileStream>(input_, 0, 0, false);
  xref_ = std::make_unique<TovPDXRef>(document_, stream_);
  return xref_->Read();
}

std::unique_ptr<TovPDBaseObject> TovPDReader::Fetch(int32_t objectNumber) {
  if (!xref_) throw PDBaseExceptions::ExInvalidStream();
  std::unique_ptr<TovPDBaseObject> object = xref_->Fetch(objectNumber);
  // An error object from the cross-reference reader becomes nullptr; any other object is handed
  // over marked unmodified.
  if (object->IsError()) return nullptr;
  object->SetModified(false);
  return object;
}

std::unique_ptr<TovPDDictionary> TovPDReader::GetTrailer() const {
  if (!xref_ || !xref_->GetTrailer()) return nullptr;
  std::unique_ptr<TovPDBaseObject> copy = xref_->GetTrailer()->Clone();
  auto trailer = std::unique_ptr<TovPDDictionary>(static_cast<TovPDDictionary*>(copy.release()));
  trailer->SetDocument(document_);
  return trailer;
}

}  // namespace orv
