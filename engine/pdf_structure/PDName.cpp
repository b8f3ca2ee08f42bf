#include "PDName.h"

#include <cstdio>

#include "PDUtils.h"

namespace orv {

namespace {

// Characters a name holds only as #xx escapes (ISO 32000-1, 7.3.5): white
// space and delimiters, plus BEL and the number sign itself.
bool InEscapeSet(unsigned value) {
  if (value > 127) return false;
  switch (value) {
    case 7: case 9: case 10: case 12: case 13: case 32:
    case '#': case '%': case '(': case ')': case '/': case '<': case '>':
    case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool IsBlank(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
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
    if (text.size() - i < 3) {
      // A "#" too close to the end is dropped; what follows it stays.
      result.append(text.substr(i + 1));
      break;
    }
    const int high = HexDigitValue(text[i + 1]);
    const int low = HexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) {
      // Producers write a bare "#" in names now and then; keep it rather
      // than losing the name (and with it the document).
      result += text[i++];
      continue;
    }
    const unsigned value = static_cast<unsigned>(high * 16 + low);
    if (InEscapeSet(value)) result += static_cast<char>(value);
    i += 3;
  }
  return result;
}

std::string EncodeNameEscapes(std::string_view text) {
  if (IsBlank(text)) return std::string(text);
  std::string result;
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (InEscapeSet(byte)) {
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
