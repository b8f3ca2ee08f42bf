#include "PdxPenReach.h"

#include <cmath>

namespace orv::pdx {

namespace {

// The pen's reach in output direction (x, y), a unit vector: the support
// of the unit disk mapped by m, |mᵀ·(x, y)|, twice over for a width.
double Reach(const TPdxMatrix& m, double x, double y) { return std::hypot(m[0] * x + m[1] * y, m[2] * x + m[3] * y); }

}  // namespace

void TPdxPenReach::Reset() { *this = {}; }

void TPdxPenReach::MoveTo(double x, double y) {
  startX_ = x_ = x;
  startY_ = y_ = y;
}

void TPdxPenReach::LineTo(double x, double y, const TPdxMatrix& m) {
  const double dx = x - x_, dy = y - y_;
  x_ = x;
  y_ = y;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return;
  const double ux = dx / length, uy = dy / length;
  const double across = Reach(m, -uy, ux), along = Reach(m, ux, uy);
  if (!std::isfinite(across) || !std::isfinite(along)) return;
  length_ += length;
  across_ += length * across;
  along_ += length * along;
}

void TPdxPenReach::Close(const TPdxMatrix& m) { LineTo(startX_, startY_, m); }

std::optional<TPdxPenReach::TReach> TPdxPenReach::Mean() const {
  if (!(length_ > 0) || !std::isfinite(length_)) return std::nullopt;
  return TReach{across_ / length_, along_ / length_};
}

}  // namespace orv::pdx
