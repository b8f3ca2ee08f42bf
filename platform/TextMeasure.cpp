#include "TextMeasure.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "CodePage1252.h"
#include "FontFaces.h"
#include "Screen.h"

namespace orv {
namespace {

// Scales font units to pixels the way the rasteriser rounds metrics.
int ScaleUnits(long units, int emPixels, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * emPixels / unitsPerEm));
}

// Measures with the installed outline fonts at the screen resolution. Line
// heights and advances are kept per face and pixel size, each character
// loaded once: the formatter measures runs and probes ("W", " ") per
// character it places.
class TFreeTypeMeasurer : public TTextMeasurer {
 public:
  TTextSize TextExtent(std::string_view text, const TFont& font) override {
    TSized& sized = Sized(font);
    if (sized.face == nullptr) return {};
    TTextSize size;
    size.Height = sized.height;
    for (char c : text) size.Width += Advance(sized, static_cast<unsigned char>(c));
    return size;
  }

 private:
  static constexpr int kUnknownAdvance = -1;

  // A face at one pixel size; face is nullptr when nothing can be measured.
  struct TSized {
    FT_Face face = nullptr;
    int emPixels = 0;
    int height = 0;
    std::array<int, 256> advances{};
  };

  TSized& Sized(const TFont& font) {
    const int emPixels = FontPixelHeight(font);
    const std::tuple<const std::string&, bool, bool, int> key{font.Name, font.IsBold(), font.IsItalic(), emPixels};
    // The formatter asks for one font many times in a row.
    if (last_ == sized_.end() || last_->first != key) {
      last_ = sized_.find(key);
      if (last_ == sized_.end()) last_ = sized_.emplace(key, Load(font, emPixels)).first;
    }
    return last_->second;
  }

  TSized Load(const TFont& font, int emPixels) {
    TSized sized;
    sized.advances.fill(kUnknownAdvance);
    FT_Face face = faces_.Face(font.Name, font.IsBold(), font.IsItalic());
    if (face == nullptr || emPixels <= 0 || face->units_per_EM == 0) return sized;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(emPixels)) != 0) return sized;
    sized.face = face;
    sized.emPixels = emPixels;
    sized.height = LineHeight(face, emPixels);
    return sized;
  }

  // The whole-pixel advance of a code-page character; 0 when its glyph does not load.
  static int Advance(TSized& sized, unsigned char c) {
    int& advance = sized.advances[c];
    if (advance != kUnknownAdvance) return advance;
    // Faces are shared by every size: set this one before loading.
    advance = 0;
    if (FT_Set_Pixel_Sizes(sized.face, 0, static_cast<FT_UInt>(sized.emPixels)) != 0) return advance;
    FT_UInt glyph = FT_Get_Char_Index(sized.face, cp1252::ToUnicode(c));
    if (FT_Load_Glyph(sized.face, glyph, FT_LOAD_DEFAULT) == 0)
      advance = static_cast<int>((sized.face->glyph->advance.x + 32) >> 6);
    return advance;
  }

  // GDI's text height: the OS/2 Windows ascent plus descent, scaled.
  static int LineHeight(FT_Face face, int emPixels) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
      return ScaleUnits(os2->usWinAscent + os2->usWinDescent, emPixels, face->units_per_EM);
    return ScaleUnits(face->ascender - face->descender, emPixels, face->units_per_EM);
  }

  TFontFaces faces_;
  std::map<std::tuple<std::string, bool, bool, int>, TSized, std::less<>> sized_;
  decltype(sized_)::iterator last_ = sized_.end();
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
