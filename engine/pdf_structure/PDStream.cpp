#include "PDStream.h"

#include "BaseStream.h"
#include "PDBaseExceptions.h"
#include "Stream.h"

namespace orv {

TovPDStream::TovPDStream(TovPDDocumentIntf* document) : TovPDBaseObject(-1, -1), document_(document) {}

TovPDStream::TovPDStream(std::shared_ptr<TovStream> data, std::unique_ptr<TovPDDictionary> dictionary,
                         int32_t objectNumber, int32_t generationNumber)
    : TovPDBaseObject(objectNumber, generationNumber),
      data_(std::move(data)),
      dictionary_(std::move(dictionary)),
      document_(dictionary_ ? dictionary_->GetDocument() : nullptr) {}

std::unique_ptr<TovPDBaseObject> TovPDStream::Clone() const {
  std::unique_ptr<TovPDDictionary> dictionary;
  if (dictionary_) dictionary.reset(static_cast<TovPDDictionary*>(dictionary_->Clone().release()));
  auto copy = std::make_unique<TovPDStream>(data_, std::move(dictionary), GetObjectNumber(), GetGenerationNumber());
  copy->document_ = document_;
  return copy;
}

void TovPDStream::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (!source.IsStream()) return;
  const auto& stream = static_cast<const TovPDStream&>(source);
  // The undecoded bytes: the file window beneath the filter chain.
  data_ = stream.data_ ? stream.data_->GetBaseStream()->shared_from_this() : nullptr;
  dictionary_ = std::make_unique<TovPDDictionary>(document_);
  if (stream.dictionary_) dictionary_->Assign(*stream.dictionary_);
}

int32_t TovPDStream::GetChar() { return data_ ? data_->GetChar() : -1; }

void TovPDStream::Reset() {
  if (!data_) return;
  try {
    data_->Reset();
  } catch (...) {
    throw PDBaseExceptions::ExInvalidStream();
  }
}

}  // namespace orv
