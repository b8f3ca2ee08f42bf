#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "PdxBlendMode.h"
#include "PdxGDIPlus.h"
#include "PdxGenericCanvas.h"

namespace orv {
class TBitmap;
class TStream;
}  // namespace orv

namespace orv::pdx {

enum class TPicassoBackEnd : uint8_t { None = 0, GDI = 1, GDIPlus = 2, HTML5 = 3, Cairo = 4 };
enum class TPdxFillRule : uint8_t { NonZero = 1, EvenOdd = 2 };
enum class TPdxLineCap : int32_t { Butt = 0, Round = 1, Square = 2 };
enum class TPdxLineJoin : int32_t { Miter = 0, Round = 1, Bevel = 2 };
using TGPDashArray = std::vector<float>;
// A saved clip; null when none was saved.
using TPdxClipHandle = const TGpRegion*;

// The current point and the pen and brush the content interpreter set.
struct TPicassoState {
  double X = 0, Y = 0;
  int32_t FillColor = 0, StrokeColor = 0;
  double LineWidth = 1;
  TPdxLineCap LineCap = TPdxLineCap::Butt;
  TPdxLineJoin LineJoin = TPdxLineJoin::Miter;
  double MiterLimit = 10;
  TGPDashArray DashArray;  // multiples of the line width
  double DashPhase = 0;
  double StrokeOpacity = 1, FillOpacity = 1;  // pictures take the fill's
  TPdxBlendMode BlendMode = TPdxBlendMode::Normal;  // of paths, glyphs and pictures alike
  TPdxFillRule FillRule = TPdxFillRule::NonZero;
};

enum class TPicassoPaint : uint8_t { Stroke = 1, Fill = 2, FillAndStroke = 3 };
inline bool PaintsFill(TPicassoPaint paint) { return (static_cast<int>(paint) & 2) != 0; }
inline bool PaintsStroke(TPicassoPaint paint) { return (static_cast<int>(paint) & 1) != 0; }

// One output of the canvas. This base is the canvas without a back end:
// every call does nothing. A device reads the canvas's state, which the
// canvas keeps current (the current point moves after the device drew).
// No call throws except Finish.
class TPicassoDevice {
 public:
  explicit TPicassoDevice(const TPicassoState& state) : state_(state) {}
  virtual ~TPicassoDevice() = default;
  TPicassoDevice(const TPicassoDevice&) = delete;
  TPicassoDevice& operator=(const TPicassoDevice&) = delete;

  virtual TPicassoBackEnd BackEnd() const { return TPicassoBackEnd::None; }
  // Hands the picture to its target (a bitmap its pixels, a metafile
  // stream its records); may throw when the target cannot take it.
  virtual void Finish() {}

  virtual void BeginPath() {}
  virtual void MoveTo(double, double) {}
  virtual void LineTo(double, double) {}
  virtual void CurveTo(double, double, double, double, double, double) {}
  // From the current point; the cubic of the same curve unless the device
  // has quadratics of its own.
  virtual void QuadCurveTo(double x1, double y1, double x2, double y2);
  virtual void ClosePath() {}
  virtual void Paint(TPicassoPaint) {}
  virtual void DiscardPath() {}
  virtual void FillRuleChanged() {}
  // The next path ended also becomes a clip.
  virtual void ClipNextPath() {}
  // Whether a path ended after ClipNextPath clips what follows.
  virtual bool Clips() const { return false; }
  virtual TPdxClipHandle SaveClip() { return nullptr; }
  virtual void RestoreClip(TPdxClipHandle) {}

  // Whether images arrive encoded (as a stream) rather than as bitmaps.
  virtual bool DrawsEncodedImages() const { return false; }
  virtual void DrawBitmapRect(const TBitmap&, double, double, double, double) {}
  virtual void DrawImageStreamRect(TStream&, bool, double, double, double, double) {}
  virtual void DrawImageStream(TStream&, double, double, double, double, double, double) {}
  virtual void DrawImageStreamColorKey(TStream&, int, double, double, double, double, double, double, int, TGpArgb,
                                       TGpArgb) {}
  virtual bool AddGlyph(TGlyphMaskCache&, const TGlyphShape&, const TPdxMatrix&, const TGlyphOutline&) {
    return false;
  }
  virtual void FillGlyphs(TGlyphMaskCache&) {}
  // The page's end as a script's epilogue needs it.
  virtual void FinishPage(int, int) {}
  // Before drawing: what follows blends on a clear backdrop, laid on the
  // target at Finish (devices that blend; the others paint over anyway).
  virtual void BlendOnClearBackdrop() {}

 protected:
  const TPicassoState& state_;
};

// Helpers the devices share.
namespace picasso {
// GDI takes whole device units.
double Px(double v);
uint8_t Channel(int32_t color, int shift);
uint8_t OpacityByte(double opacity);
bool Finite(std::initializer_list<double> values);
cairo_fill_rule_t CairoRule(TPdxFillRule rule);
TGpFillMode GpRule(TPdxFillRule rule);
}  // namespace picasso

}  // namespace orv::pdx
