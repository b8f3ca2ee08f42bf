/*
 * The cubic fallback for quadratics and the conversions that every device shares.
 */
#include "PicassoDevice.h"

#include <cmath>

#include "CheckedMath.h"
#include "Rounding.h"

namespace orv::pdx {

void TPicassoDevice::QuadCurveTo(double x1, double y1, double x2, double y2) {
  // Starts at state_.X and state_.Y, which the canvas moves only after this call.
  const auto c = CubicControls(state_.X, state_.Y, x1, y1, x2, y2);
  CurveTo(c[0], c[1], c[2], c[3], x2, y2);
}

namespace picasso {

// Half-even rounding saturated to int32: 2.5 gives 2 and 3.5 gives 4.
double Px(double v) { return SaturateCast<int32_t>(RoundHalfEven(v)); }

uint8_t Channel(int32_t color, int shift) { return static_cast<uint8_t>(static_cast<uint32_t>(color) >> shift); }

uint8_t OpacityByte(double opacity) {
  // NaN and non-positive opacities give 0; 0.5 rounds 127.5 to 128.
  if (!(opacity > 0)) return 0;
  return opacity >= 1 ? 255 : static_cast<uint8_t>(RoundHalfEven(opacity * 255));
}

bool Finite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

cairo_fill_rule_t CairoRule(TPdxFillRule rule) {
  return rule == TPdxFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

TGpFillMode GpRule(TPdxFillRule rule) {
  return rule == TPdxFillRule::NonZero ? TGpFillMode::Winding : TGpFillMode::Alternate;
}

}  // namespace picasso

}  // namespace orv::pdx
