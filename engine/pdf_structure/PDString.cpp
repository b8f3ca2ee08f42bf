/*
 * Copies, assigns and writes PDF string objects. A literal string is written in parentheses with
 * its special bytes escaped; a hex string is written as its stored digits in angle brackets.
 */
#include "PDString.h"

#include "PDUtils.h"

namespace orv {

namespace {

// Backslash and both parentheses are escaped so the literal cannot end early or lose a byte. For
// example, a(b becomes a\(b and a line feed becomes \n.
std::string EscapeLiteral(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '\b': result += "\\b"; break;
      case '\t': result += "\\t"; break;
      case '\n': result += "\\n"; break;
      case '\f': result += "\\f"; break;
      case '\r': result += "\\r"; break;
      case '(': result += "\\("; break;
      case ')': result += "\\)"; break;
      case '\\': result += "\\\\"; break;
      default: result += c;
    }
  }
  return result;
}

}  // namespace

std::unique_ptr<TovPDBaseObject> TovPDString::Clone() const {
  auto copy = std::make_unique<TovPDString>(text_, hex_, GetObjectNumber(), GetGenerationNumber());
  copy->SetWritten(GetWritten());
  copy->SetModified(GetModified());
  return copy;
}

void TovPDString::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  if (!source.IsString()) return;
  const auto& string = static_cast<const TovPDString&>(source);
  text_ = string.text_;
  hex_ = string.hex_;
}

// In hex mode the stored digits are the UTF-16 form, so the text A stores FEFF0041.
void TovPDString::SetText(std::string_view text) { text_ = hex_ ? StringToUTF16Hex(text) : std::string(text); }

int32_t TovPDString::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, hex_ ? "<" + text_ + ">" : "(" + EscapeLiteral(text_) + ")");
}

}  // namespace orv
