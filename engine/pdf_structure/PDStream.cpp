/*
 * Holds a PDF stream object's dictionary and its data stream, reads the data byte by byte, and
 * writes the object out. WriteTo lets TovPDContainerWriter write the referenced objects first.
 * WriteAlone then either copies the file's undecoded bytes or re-encodes the decoded data with
 * Flate, sets /Length, and encrypts the body when the document has an encrypter.
 */
#include "PDStream.h"

#include "BaseStream.h"
#include "Encrypt.h"
#include "FilterStream.h"
#include "FlateEncode.h"
#include "MemoryStream.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDContainerWriter.h"
#include "PDDocumentIntf.h"
#include "PDInteger.h"
#include "PDName.h"
#include "Stream.h"
#include "Streams.h"

namespace orv {

namespace {

std::string ReadWhole(TovStream& stream) {
  std::string bytes;
  stream.Reset();
  // Reset first, so the whole data is read from its start whatever earlier reads consumed; a
  // negative GetChar ends the loop.
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) bytes += static_cast<char>(c);
  return bytes;
}

std::string FlateCompressed(const std::string& data) {
  auto compressed = std::make_shared<TMemoryStream>();
  TovMemoryStream target(compressed, 0, 0, false);
  TovFlateEncode(&target).Encode(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
  return compressed->ToString();
}

}  // namespace

TovPDStream::TovPDStream(TovPDDocumentIntf* document) : TovPDBaseObject(-1, -1), document_(document) {}

TovPDStream::TovPDStream(std::shared_ptr<TovStream> data, std::unique_ptr<TovPDDictionary> dictionary,
                         int32_t objectNumber, int32_t generationNumber)
    : TovPDBaseObject(objectNumber, generationNumber),
      data_(std::move(data)),
      dictionary_(std::move(dictionary)),
      document_(dictionary_ ? dictionary_->GetDocument() : nullptr) {}

std::unique_ptr<TovPDBaseObject> TovPDStream::Clone() const {
  std::unique_ptr<TovPDDictionary> dictionary;
  // The dictionary is deep-copied but the data stream pointer is shared, so reading through the
  // copy advances the same stream the original reads.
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
  // A fresh dictionary bound to this stream's document, not the source's, before the source's
  // entries are copied into it.
  dictionary_ = std::make_unique<TovPDDictionary>(document_);
  if (stream.dictionary_) dictionary_->Assign(*stream.dictionary_);
}

void TovPDStream::SetData(std::string_view bytes) {
  data_ = std::make_shared<TovMemoryStream>(std::make_shared<TMemoryStream>(bytes), 0,
                                            static_cast<int32_t>(bytes.size()), true);
  if (!dictionary_) dictionary_ = std::make_unique<TovPDDictionary>(document_);
  // The new bytes are raw, so any filters and their parameters describing the old data no longer
  // apply.
  dictionary_->RemoveValue("Filter");
  dictionary_->RemoveValue("DecodeParms");
  // Being modified makes IsWrittenAnew true, so writing Flate-compresses these bytes.
  SetModified(true);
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

bool TovPDStream::HasFilter(std::string_view name) const {
  const TovPDBaseObject* filter = dictionary_ ? dictionary_->GetValue("Filter") : nullptr;
  // Only the first filter counts: a single name, or element 0 of an array. /Filter [/JBIG2Decode]
  // matches JBIG2Decode; [/FlateDecode /JBIG2Decode] does not.
  if (filter && filter->IsArray()) filter = static_cast<const TovPDArray*>(filter)->GetItem(0);
  return filter && filter->NameEquals(name);
}

std::string TovPDStream::FileBytes() const {
  TovStream* base = data_ ? data_->GetUnfilteredStream() : nullptr;
  return base ? ReadWhole(*base) : std::string();
}

std::string TovPDStream::RewrittenData() {
  if (HasFilter("JBIG2Decode")) {
    // JBIG2 data cannot be made again from the decoded page: the bytes
    // beneath the JBIG2 stage (decrypted) are copied, with their filter.
    auto* filter = dynamic_cast<TovFilterStream*>(data_.get());
    return filter && filter->GetSource() ? ReadWhole(*filter->GetSource()) : std::string();
  }
  const std::string decoded = data_ ? ReadWhole(*data_) : std::string();
  // Any earlier filter chain is replaced by a single FlateDecode, and the old parameters are
  // dropped because they described the former filters.
  dictionary_->SetValue("Filter", std::make_unique<TovPDName>("FlateDecode"));
  dictionary_->RemoveValue("DecodeParms");
  return FlateCompressed(decoded);
}

bool TovPDStream::IsWrittenAnew() {
  // A stream with no dictionary or no /Filter counts as anew, which also gets its data compressed.
  return GetModified() || !dictionary_ || !dictionary_->GetRawValue("Filter") ||
         (document_ && document_->GetEncrypter());
}

int32_t TovPDStream::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return TovPDContainerWriter::WriteWithReferences(*this, document_, output, onlyModified, xref);
}

int32_t TovPDStream::WriteAlone(TovStream& output, TovPDXRefIntf& xref) {
  // Decided before the dictionary is created below, so a stream that had no dictionary is always
  // written anew.
  const bool anew = IsWrittenAnew();
  if (!dictionary_) dictionary_ = std::make_unique<TovPDDictionary>(document_);
  TovEncrypt* encrypter = document_ ? document_->GetEncrypter() : nullptr;
  std::string data;
  if (anew) {
    data = RewrittenData();
    SetModified(true);
  } else {
    data = FileBytes();
  }
  dictionary_->SetValue("Length", std::make_unique<TovPDInteger>(static_cast<int32_t>(data.size())));
  auto body = [&](TovStream& out) {
    if (encrypter) {
      // The number this object was just given.
      const auto saved = encrypter->GetObject();
      encrypter->SetObject(GetObjectNumber(), GetGenerationNumber());
      data = encrypter->Encrypt(data);
      encrypter->SetObject(saved.first, saved.second);
    }
    // The sum of the three counts is the number of body bytes written.
    return out.WriteString("\r\nstream\r\n") + out.WriteString(data) + out.WriteString("\r\nendstream");
  };
  return TovPDContainerWriter(*this, document_, TovPDContainerWriter::DictionaryEntries(*dictionary_))
      .Write(output, xref, "<<", ">>", body);
}

}  // namespace orv
