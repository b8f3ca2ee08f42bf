#include "ArcPlotter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Bitmap.h"
#include "Limits.h"

namespace orv {
namespace {

void Stamp(TBitmap& bitmap, double x, double y, int width, TColor color) {
  int half = width / 2;
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int dy = -half; dy < width - half; ++dy)
    for (int dx = -half; dx < width - half; ++dx) bitmap.SetPixel(cx + dx, cy + dy, color);
}

}  // namespace

void PlotArc(TBitmap& bitmap, const TPen& pen, double left, double top, double right, double bottom,
             double startX, double startY, double endX, double endY) {
  if (pen.Style == TPenStyle::psClear) return;
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double rx = std::abs(right - left) / 2, ry = std::abs(bottom - top) / 2;
  if (!std::isfinite(cx + cy + rx + ry) || rx > limits::kMaxImageSide || ry > limits::kMaxImageSide) return;
  // A centre that far out leaves every point of the arc off any bitmap, and
  // its pixel positions beyond the integers.
  constexpr double kFarCentre = 4.0 * limits::kMaxImageSide;
  if (std::fabs(cx) > kFarCentre || std::fabs(cy) > kFarCentre) return;
  // Angles on the unit circle the ellipse is stretched from, y pointing up
  // so that growing angles turn counter-clockwise on the screen.
  auto angleOf = [&](double x, double y) { return std::atan2((cy - y) / std::max(ry, 1e-9), (x - cx) / std::max(rx, 1e-9)); };
  double from = angleOf(startX, startY), to = angleOf(endX, endY);
  if (to <= from) to += 2 * std::numbers::pi;
  double step = 0.5 / std::max({rx, ry, 1.0});
  int width = std::clamp(pen.Width, 1, 64);
  for (double t = from; t <= to; t += step) Stamp(bitmap, cx + rx * std::cos(t), cy - ry * std::sin(t), width, pen.Color);
  Stamp(bitmap, cx + rx * std::cos(to), cy - ry * std::sin(to), width, pen.Color);
}

}  // namespace orv
