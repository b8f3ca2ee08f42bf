/*
 * Turns glyph names into UTF-16 text. A name listed in the Adobe or ZapfDingbats table gives that
 * entry's single code unit. Otherwise the part before the first '.' is split on '_', and each
 * component is looked up in the table or read as "uni" with groups of four hex digits, or "u" with
 * four to six. The total is kept within limits::kMaxGlyphNameText. The file also orders glyph
 * names and maps a Unicode value back to a Symbol font code.
 */
#include "PDAdobeGlyphList.h"

#include <optional>

#include "CodePage1252.h"
#include "Limits.h"

namespace orv {
namespace {

// Folds ASCII letters only.
unsigned char FoldCase(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Only upper-case digits count: "uni00e9" names no character.
int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

// Empty digits give zero; both callers reject empty input before calling.
std::optional<char32_t> HexValue(std::string_view digits) {
  char32_t value = 0;
  for (char c : digits) {
    int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return value;
}

bool IsScalarValue(char32_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

// "uni" and groups of four digits, each a character outside the surrogates;
// only the first room groups are read.
std::u16string UniText(std::string_view digits, size_t room) {
  // "uni00410042" has eight digits, read as 0x41 and 0x42, giving "AB"; a count not a multiple of
  // four gives nothing.
  if (digits.empty() || digits.size() % 4 != 0) return {};
  std::u16string text;
  for (size_t at = 0; at < digits.size() && text.size() < room; at += 4) {
    auto value = HexValue(digits.substr(at, 4));
    // One bad group empties the whole component.
    if (!value || *value > 0xFFFF || !IsScalarValue(*value)) return {};
    text += static_cast<char16_t>(*value);
  }
  return text;
}

// "u" and four to six digits naming one character.
std::u16string UText(std::string_view digits) {
  // Six digits at most keep the value within 24 bits. A value past 0xFFFF, such as "u1F600", is
  // appended as two code units.
  if (digits.size() < 4 || digits.size() > 6) return {};
  auto value = HexValue(digits);
  if (!value || !IsScalarValue(*value)) return {};
  std::u16string text;
  cp1252::AppendUtf16(text, *value);
  return text;
}

std::u16string ComponentText(std::string_view component, bool zapfDingbats, size_t room) {
  if (int32_t listed = FindGlyphUnicode(component, zapfDingbats); listed != 0)
    return std::u16string(1, static_cast<char16_t>(listed));
  // "uni" is tested before "u", since every "uni" name also starts with "u".
  if (component.starts_with("uni")) return UniText(component.substr(3), room);
  if (component.starts_with("u")) return UText(component.substr(1));
  return {};
}

}  // namespace

// Case is folded first, then length decides, and only then does upper case sort after lower:
// ("ab", "B") gives -1 from 'a' < 'b', and ("A", "a") gives 1.
int CompareGlyphNames(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return FoldCase(a[i]) < FoldCase(b[i]) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < common; ++i) {
    if (IsUpper(a[i]) != IsUpper(b[i])) return IsUpper(a[i]) ? 1 : -1;
  }
  return 0;
}

int32_t FindGlyphUnicode(std::string_view glyphName, bool zapfDingbats) {
  using TTable = std::span<const font_tables::TGlyphUnicode>;
  TTable table = zapfDingbats ? TTable(font_tables::kZapfDingbatsGlyphList) : TTable(font_tables::kAdobeGlyphList);
  // Zero stands for a name the table does not list.
  const auto* row = FindGlyphRow(table, glyphName);
  return row ? row->Unicode : 0;
}

std::u16string GlyphNameText(std::string_view glyphName, bool zapfDingbats) {
  if (int32_t listed = FindGlyphUnicode(glyphName, zapfDingbats); listed != 0)
    return std::u16string(1, static_cast<char16_t>(listed));
  // With no '.', find returns npos and the whole name is the stem. "f_i.alt" gives the stem "f_i",
  // whose components "f" and "i" give "fi".
  std::string_view stem = glyphName.substr(0, glyphName.find('.'));
  std::u16string text;
  while (!stem.empty() && text.size() < limits::kMaxGlyphNameText) {
    size_t cut = stem.find('_');
    // Each component may use only the room still left, which caps how many "uni" groups it reads.
    text += ComponentText(stem.substr(0, cut), zapfDingbats, limits::kMaxGlyphNameText - text.size());
    // A trailing '_' leaves an empty stem, which ends the loop.
    stem = cut == std::string_view::npos ? std::string_view() : stem.substr(cut + 1);
  }
  // A last "u" component may pass the bound by one unit, a surrogate's half.
  if (text.size() > limits::kMaxGlyphNameText) text.resize(limits::kMaxGlyphNameText - 1);
  return text;
}

uint8_t SymbolCodeOfUnicode(uint16_t unicode) {
  const auto& table = font_tables::kSymbolCodes;
  // lower_bound needs kSymbolCodes sorted by Unicode; a value not in the table gives code 0.
  auto it = std::lower_bound(table.begin(), table.end(), unicode,
                             [](const font_tables::TSymbolCode& row, uint16_t value) { return row.Unicode < value; });
  return it != table.end() && it->Unicode == unicode ? it->Code : 0;
}

}  // namespace orv
