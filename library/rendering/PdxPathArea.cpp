#include "PdxPathArea.h"

#include <cmath>

namespace orv::pdx {

namespace {

// Far less than a pixel: rounding in a turned matrix moves a point on the
// line no further.
constexpr double kOffLine = 1e-6;

}  // namespace

void TPdxPathArea::Reset() {
  first_.reset();
  second_.reset();
  hasArea_ = false;
}

void TPdxPathArea::Add(double x, double y) {
  if (hasArea_) return;
  if (!first_) {
    first_ = TPoint{x, y};
    return;
  }
  const double dx = x - first_->X, dy = y - first_->Y;
  if (!second_) {
    if (std::hypot(dx, dy) > kOffLine) second_ = TPoint{x, y};
    return;
  }
  // The point's distance from the line through the first two.
  const double lx = second_->X - first_->X, ly = second_->Y - first_->Y;
  hasArea_ = !(std::fabs(lx * dy - ly * dx) <= kOffLine * std::hypot(lx, ly));
}

}  // namespace orv::pdx
