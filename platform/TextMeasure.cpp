#include "TextMeasure.h"

#include <cmath>

#include "CodePage1252.h"
#include "FontFaces.h"
#include "Screen.h"

namespace orv {
namespace {

// Scales font units to pixels the way the rasteriser rounds metrics.
int ScaleUnits(long units, int emPixels, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * emPixels / unitsPerEm));
}

// Measures with the installed outline fonts at the screen resolution.
class TFreeTypeMeasurer : public TTextMeasurer {
 public:
  TTextSize TextExtent(std::string_view text, const TFont& font) override {
    int emPixels = FontPixelHeight(font);
    FT_Face face = faces_.Face(font.Name, font.IsBold(), font.IsItalic());
    if (face == nullptr || emPixels <= 0 || face->units_per_EM == 0) return {};
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0) return {};
    TTextSize size;
    size.Height = LineHeight(face, emPixels);
    for (char c : text) {
      FT_UInt glyph = FT_Get_Char_Index(face, cp1252::ToUnicode(static_cast<unsigned char>(c)));
      if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
        size.Width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    return size;
  }

 private:
  // GDI's text height: the OS/2 Windows ascent plus descent, scaled.
  static int LineHeight(FT_Face face, int emPixels) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
      return ScaleUnits(os2->usWinAscent + os2->usWinDescent, emPixels, face->units_per_EM);
    return ScaleUnits(face->ascender - face->descender, emPixels, face->units_per_EM);
  }

  TFontFaces faces_;
};

std::shared_ptr<TTextMeasurer>& MeasurerSlot() {
  static std::shared_ptr<TTextMeasurer> measurer;
  return measurer;
}

}  // namespace

int FontPixelHeight(const TFont& font) {
  // MulDiv(size, p, 72): rounded, halves away from zero.
  return static_cast<int>(std::lround(std::abs(font.Size) * static_cast<double>(ScreenPixelsPerInch()) / 72));
}

TTextSize TFixedWidthMeasurer::TextExtent(std::string_view text, const TFont& font) {
  int em = FontPixelHeight(font);
  int advance = static_cast<int>(std::lround(em * advanceRatio_));
  return {advance * static_cast<int>(text.size()), em};
}

TTextMeasurer& CurrentTextMeasurer() {
  std::shared_ptr<TTextMeasurer>& slot = MeasurerSlot();
  if (!slot) slot = std::make_shared<TFreeTypeMeasurer>();
  return *slot;
}

std::shared_ptr<TTextMeasurer> SetTextMeasurer(std::shared_ptr<TTextMeasurer> measurer) {
  std::shared_ptr<TTextMeasurer> old = std::move(MeasurerSlot());
  MeasurerSlot() = std::move(measurer);
  return old;
}

}  // namespace orv
