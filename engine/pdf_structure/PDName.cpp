#include "PDName.h"

#include <cstdio>

#include "PDUtils.h"

namespace orv {

namespace {

// Bytes a name holds only as #xx escapes (ISO 32000-1, 7.3.5): those
// outside "!" to "~", delimiters, and the number sign itself.
bool NeedsEscape(unsigned char byte) {
  return byte < '!' || byte > '~' || byte == '#' || PDFCharClass[byte] != kCharClassRegular;
}

}  // namespace

std::string DecodeNameEscapes(std::string_view text) {
  std::string result;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '#') {
      result += text[i++];
      continue;
    }
    const int high = i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    const int low = high < 0 ? -1 : HexDigitValue(text[i + 2]);
    if (low < 0) {
      // Producers write a bare "#" in names now and then; keep it rather
      // than losing the name (and with it the document).
      result += text[i++];
      continue;
    }
    result += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return result;
}

std::string EncodeNameEscapes(std::string_view text) {
  std::string result;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte)) {
      char escape[4];
      std::snprintf(escape, sizeof escape, "#%02X", byte);
      result += escape;
    } else {
      result += c;
    }
  }
  return result;
}

bool TovPDName::NameEquals(std::string_view text) const { return text_ == DecodeNameEscapes(text); }

std::unique_ptr<TovPDBaseObject> TovPDName::Clone() const {
  auto copy = std::make_unique<TovPDName>("", GetObjectNumber(), GetGenerationNumber());
  copy->text_ = text_;
  copy->SetModified(GetModified());
  return copy;
}

void TovPDName::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (source.IsName()) text_ = static_cast<const TovPDName&>(source).text_;
}

int32_t TovPDName::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, "/" + EncodeNameEscapes(text_));
}

}  // namespace orv
