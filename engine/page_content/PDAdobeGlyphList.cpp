#include "PDAdobeGlyphList.h"

namespace orv {
namespace {

unsigned char FoldCase(char c) {
  return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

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
  const auto* row = FindGlyphRow(table, glyphName);
  return row ? row->Unicode : 0;
}

uint8_t SymbolCodeOfUnicode(uint16_t unicode) {
  const auto& table = font_tables::kSymbolCodes;
  auto it = std::lower_bound(table.begin(), table.end(), unicode,
                             [](const font_tables::TSymbolCode& row, uint16_t value) { return row.Unicode < value; });
  return it != table.end() && it->Unicode == unicode ? it->Code : 0;
}

}  // namespace orv
