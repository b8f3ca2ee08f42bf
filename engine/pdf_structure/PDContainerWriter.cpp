#include "PDContainerWriter.h"

#include <algorithm>

#include "Encrypt.h"
#include "PDArray.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDDocumentIntf.h"
#include "PDName.h"
#include "PDString.h"
#include "PDUtils.h"
#include "PDXRefIntf.h"
#include "PdfDocEncoding.h"
#include "Stream.h"

namespace orv {

namespace {

// Information entries whose text is written as UTF-16 when encrypted.
bool IsInformationText(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"Author", "Title", "Keywords", "Producer", "Creator", "Subject"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// The string's bytes: a hex string's digits decoded.
std::string StringBytes(const TovPDString& string) {
  if (!string.IsHex()) return string.GetValue();
  const std::vector<uint8_t> bytes = HexTextToBytes(string.GetValue());
  return std::string(bytes.begin(), bytes.end());
}

// "\xFE\xFF" and the text's UTF-16BE units; a text that already is UTF-16
// stays. Other text strings are in PDFDocEncoding (ISO 32000-1, 7.9.2.2).
std::string ToUTF16BE(const std::string& text) {
  if (text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF') return text;
  std::string wide = "\xFE\xFF";
  for (char16_t unit : pdfdoc::Decode(text)) {
    wide += static_cast<char>(unit >> 8);
    wide += static_cast<char>(unit & 0xFF);
  }
  return wide;
}

// Strings written by an indirect object use its key; nested objects that
// are written meanwhile take theirs and give it back.
class TObjectKeyScope {
 public:
  TObjectKeyScope(TovEncrypt* encrypter, const TovPDBaseObject& container) : encrypter_(encrypter) {
    if (!encrypter_ || !container.IsIndirect()) return;
    saved_ = encrypter_->GetObject();
    encrypter_->SetObject(container.GetObjectNumber(), container.GetGenerationNumber());
    active_ = true;
  }
  ~TObjectKeyScope() {
    if (active_) encrypter_->SetObject(saved_.first, saved_.second);
  }
  TObjectKeyScope(const TObjectKeyScope&) = delete;
  TObjectKeyScope& operator=(const TObjectKeyScope&) = delete;

 private:
  TovEncrypt* encrypter_;
  std::pair<int32_t, int32_t> saved_{0, 0};
  bool active_ = false;
};

}  // namespace

std::vector<TovPDContainerWriter::Entry> TovPDContainerWriter::DictionaryEntries(const TovPDDictionary& dictionary) {
  std::vector<Entry> entries;
  for (int32_t i = 0; i < dictionary.GetCount(); ++i) {
    const std::string key = dictionary.GetKey(i);
    entries.push_back({"/" + EncodeNameEscapes(key) + " ", key, dictionary.GetRawValueAt(i)});
  }
  return entries;
}

void TovPDContainerWriter::CollectReferences(TovPDBaseObject* value, std::vector<TovPDBaseObject*>& references) {
  if (!value) return;
  if (value->IsIndirectRef()) {
    references.push_back(value);
  } else if (value->IsArray()) {
    auto* array = static_cast<TovPDArray*>(value);
    for (int32_t i = 0; i < array->GetCount(); ++i) CollectReferences(array->GetRawItem(i), references);
  } else if (value->IsDictionary()) {
    auto* dictionary = static_cast<TovPDDictionary*>(value);
    for (int32_t i = 0; i < dictionary->GetCount(); ++i) CollectReferences(dictionary->GetRawValueAt(i), references);
  }
}

int32_t TovPDContainerWriter::WriteReferencedObjects(TovStream& output, bool onlyModified, TovPDXRefIntf& xref) {
  std::vector<TovPDBaseObject*> references;
  for (const Entry& entry : entries_) CollectReferences(entry.value, references);
  int32_t written = 0;
  for (TovPDBaseObject* reference : references) {
    TovPDBaseObject* target = ResolveReference(reference, document_);
    if (!target || target == reference || target->GetWritten() || target->IsNull()) continue;
    written += target->WriteTo(&output, onlyModified, xref);
    if (target->GetModified()) container_.SetModified(true);
  }
  return written;
}

TovEncrypt* TovPDContainerWriter::StringEncrypter() const {
  return encryptStrings_ && document_ ? document_->GetEncrypter() : nullptr;
}

int32_t TovPDContainerWriter::WriteEncryptedString(TovStream& output, TovEncrypt& encrypter, const Entry& entry) {
  auto& string = static_cast<TovPDString&>(*entry.value);
  if (IsInformationText(entry.key)) {
    const std::string wide = ToUTF16BE(StringBytes(string));
    string.SetValue(string.IsHex() ? BufferToHex(reinterpret_cast<const uint8_t*>(wide.data()),
                                                 static_cast<int32_t>(wide.size()))
                                   : wide);
  }
  // Encrypted bytes may hold any value, so they are written as hex; an empty
  // string stays empty ("<>").
  const std::string encrypted = encrypter.Encrypt(StringBytes(string));
  string.SetWritten(true);
  return output.WriteString(
      "<" + BufferToHex(reinterpret_cast<const uint8_t*>(encrypted.data()), static_cast<int32_t>(encrypted.size())) +
      ">");
}

int32_t TovPDContainerWriter::WriteValue(TovStream& output, bool onlyModified, TovPDXRefIntf& xref,
                                         const Entry& entry) {
  TovPDBaseObject& value = *entry.value;
  std::vector<TovPDBaseObject*> references;
  CollectReferences(&value, references);
  for (TovPDBaseObject* reference : references) {
    TovPDBaseObject* target = ResolveReference(reference, document_);
    if (target && target != reference && target->GetWritten()) reference->SetObjectNumber(target->GetObjectNumber());
  }
  if (container_.GetModified()) value.SetModified(true);
  TovEncrypt* encrypter = StringEncrypter();
  const bool keyClear = entry.key == "U" || entry.key == "O";
  if (encrypter && value.IsString() && !keyClear && !value.IsIndirect() && !(onlyModified && !value.GetModified())) {
    return WriteEncryptedString(output, *encrypter, entry);
  }
  if (encrypter && entry.key == "ID" && value.IsArray()) {
    // The file identifier is read before any key exists: never encrypted.
    auto& array = static_cast<TovPDArray&>(value);
    std::vector<Entry> items;
    for (int32_t i = 0; i < array.GetCount(); ++i) items.push_back({"", "", array.GetRawItem(i)});
    return TovPDContainerWriter(array, document_, std::move(items), false)
        .Write(&output, onlyModified, xref, "[ ", "]");
  }
  return value.WriteTo(&output, onlyModified, xref);
}

int32_t TovPDContainerWriter::WriteEntries(TovStream& output, bool onlyModified, TovPDXRefIntf& xref) {
  TObjectKeyScope key(StringEncrypter(), container_);
  int32_t written = 0;
  for (const Entry& entry : entries_) {
    written += output.WriteString(entry.prefix);
    written += WriteValue(output, onlyModified, xref, entry);
    written += output.WriteString(" ");
  }
  return written;
}

int32_t TovPDContainerWriter::Write(TovStream* output, bool onlyModified, TovPDXRefIntf& xref,
                                    std::string_view open, std::string_view close, const TBody& body) {
  if (!output) throw PDBaseExceptions::ExInvalidStream();
  const bool indirect = container_.IsIndirect();
  const int32_t oldNumber = container_.GetObjectNumber();
  const int32_t oldGeneration = container_.GetGenerationNumber();
  const int32_t number = xref.GetLastObjectNumber() + 1;
  if (indirect) {
    xref.SetLastObjectNumber(number);
    container_.SetObjectNumber(number);
    container_.SetGenerationNumber(0);
  }
  container_.SetWritten(true);  // a reference cycle back to us stops here
  int32_t written = WriteReferencedObjects(*output, onlyModified, xref);
  if (onlyModified && !container_.GetModified()) {
    // Nothing to write: give the number back (when nothing took one since).
    container_.SetWritten(false);
    if (indirect) {
      container_.SetObjectNumber(oldNumber);
      container_.SetGenerationNumber(oldGeneration);
      if (xref.GetLastObjectNumber() == number) xref.SetLastObjectNumber(number - 1);
    }
    return written;
  }
  if (indirect) {
    xref.SetEntry(number, static_cast<int32_t>(output->GetPos()), 0, 1);
    written += output->WriteString(std::to_string(number) + " 0 obj\r\n");
  }
  written += output->WriteString(open);
  written += WriteEntries(*output, onlyModified, xref);
  written += output->WriteString(close);
  if (body) written += body(*output);
  if (indirect) written += output->WriteString("\r\nendobj\r\n");
  return written;
}

}  // namespace orv
