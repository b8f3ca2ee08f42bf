#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "PDEncoding.h"
#include "PDFontTables.h"
#include "ovObject.h"

namespace orv {

// One width entry of a standard font, in glyph units (1/1000 em).
struct TovBuiltInFontWidths {
  std::string_view GlyphName;
  int32_t Width;
};

// The metrics of one of the standard 14 fonts, from the Core 14 AFM files.
// A view over constant tables: every name it answers stays valid for the run.
class TovBuiltInFont : public TovObject {
 public:
  explicit TovBuiltInFont(const font_tables::TBuiltInFontData& data);

  std::string_view FontName() const { return data_.FontName; }
  // Glyph units.
  double Ascent() const { return data_.Ascent; }
  double Descent() const { return data_.Descent; }
  // Left, bottom, right, top in glyph units.
  std::array<double, 4> FontBBox() const;
  int32_t WidthCount() const { return static_cast<int32_t>(widths_.size()); }
  // Entries in CompareGlyphNames order; index within 0..WidthCount()-1.
  TovBuiltInFontWidths WidthEntry(int32_t index) const;
  // "StandardEncoding" for the Latin fonts, "CustomEncoding" for Symbol and
  // ZapfDingbats, whose built-in encodings are their own.
  std::string_view EncodingName() const { return data_.EncodingName; }
  TovEncodingArray Encoding() const { return GetEncoding(data_.Encoding); }
  // The width of a glyph, or -1 when the name is empty or not in the font.
  int32_t GetGlyphWidth(std::string_view glyphName) const;

 private:
  const font_tables::TBuiltInFontData& data_;
  std::span<const font_tables::TGlyphWidth> widths_;
};

// The metrics of the standard font with exactly this name (case-sensitive),
// or nullptr for any other name.
std::unique_ptr<TovBuiltInFont> CreateBuiltInFont(std::string_view name);

}  // namespace orv
