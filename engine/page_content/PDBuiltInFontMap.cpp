/*
 * Serves the standard fonts' metrics from constant tables: CreateBuiltInFont finds a table entry
 * by exact name and wraps it, and each font's widths are a slice of one shared width table,
 * searched by glyph name through FindGlyphRow.
 */
#include "PDBuiltInFontMap.h"

#include "PDAdobeGlyphList.h"

namespace orv {

TovBuiltInFont::TovBuiltInFont(const font_tables::TBuiltInFontData& data)
    : data_(data), widths_(std::span(font_tables::kBuiltInFontWidths).subspan(data.FirstWidth, data.WidthCount)) {}

std::array<double, 4> TovBuiltInFont::FontBBox() const {
  return {static_cast<double>(data_.FontBBox[0]), static_cast<double>(data_.FontBBox[1]),
          static_cast<double>(data_.FontBBox[2]), static_cast<double>(data_.FontBBox[3])};
}

TovBuiltInFontWidths TovBuiltInFont::WidthEntry(int32_t index) const {
  const auto& row = widths_[static_cast<std::size_t>(index)];
  return {font_tables::GlyphNameAt(row.Name), row.Width};
}

int32_t TovBuiltInFont::GetGlyphWidth(std::string_view glyphName) const {
  const auto* row = FindGlyphRow(widths_, glyphName);
  // -1 tells a missing glyph apart from a glyph whose width is 0.
  return row ? row->Width : -1;
}

std::unique_ptr<TovBuiltInFont> CreateBuiltInFont(std::string_view name) {
  for (const auto& font : font_tables::kBuiltInFonts) {
    if (font.FontName == name) return std::make_unique<TovBuiltInFont>(font);
  }
  return nullptr;
}

}  // namespace orv
