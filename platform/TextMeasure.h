#pragma once

#include <memory>
#include <string_view>

#include "GraphicsTypes.h"

namespace orv {

struct TTextSize {
  int Width = 0;   // pixels
  int Height = 0;  // pixels
  bool operator==(const TTextSize&) const = default;
};

// Measures 8-bit (ANSI code page) text as the screen would draw it in a
// font: the width is the sum of the characters' whole-pixel advances, the
// height the font's line height. The font's em height in pixels is
// Size × p / 72, rounded (a negative GDI font height).
class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  virtual TTextSize TextExtent(std::string_view text, const TFont& font) = 0;
};

// Every character advances by the same fraction of the em, so tests can
// predict widths: width = n × round(em × advanceRatio), height = em.
class TFixedWidthMeasurer : public TTextMeasurer {
 public:
  explicit TFixedWidthMeasurer(double advanceRatio = 0.5) : advanceRatio_(advanceRatio) {}
  TTextSize TextExtent(std::string_view text, const TFont& font) override;

 private:
  double advanceRatio_;
};

// The em height in pixels of a font at the screen resolution.
int FontPixelHeight(const TFont& font);

// The measurer the conversion uses; a FreeType measurer over the installed
// fonts until replaced. Not thread-safe: set it before conversions run.
TTextMeasurer& CurrentTextMeasurer();
// Replaces the measurer (nullptr restores the FreeType one); answers the old.
std::shared_ptr<TTextMeasurer> SetTextMeasurer(std::shared_ptr<TTextMeasurer> measurer);

}  // namespace orv
