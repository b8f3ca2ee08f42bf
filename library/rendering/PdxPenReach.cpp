#include "PdxPenReach.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Limits.h"

namespace orv::pdx {

namespace {

// Groups a doubling of width spans: pieces within a fifth of each other's
// width are stroked together.
constexpr double kGroupsPerDoubling = 4;
// A matrix whose axes stretch within this ratio keeps the pen round enough
// that every piece is stroked at the mean.
constexpr double kRoundEnough = 1.2;
// Output pixels a curve's piece spans at most, within the piece cap.
constexpr double kCurvePieceSpan = 4;

// The pen's reach in output direction (x, y), a unit vector: the support
// of the unit disk mapped by m, |mᵀ·(x, y)|, twice over for a width.
double Reach(const TPdxMatrix& m, double x, double y) { return std::hypot(m[0] * x + m[1] * y, m[2] * x + m[3] * y); }

// Whether the matrix's longest stretch passes its shortest by more than
// the pen's width may vary.
bool Squashes(const TPdxMatrix& m) {
  const TStretches stretches = StretchesOf(m);
  return !(stretches.Shortest * kRoundEnough >= stretches.Longest);
}

double Cubic(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

int GroupOf(double across) {
  if (!(across > 0)) return std::numeric_limits<int>::min();
  return static_cast<int>(std::floor(std::log2(across) * kGroupsPerDoubling));
}

}  // namespace

TStretches StretchesOf(const TPdxMatrix& m) {
  const double a = m[0], b = m[1], c = m[2], d = m[3];
  const double sum = a * a + b * b + c * c + d * d;
  const double spread = std::hypot(a * a + b * b - c * c - d * d, 2 * (a * c + b * d));
  return {std::sqrt((sum + spread) / 2), std::sqrt(std::max(0.0, sum - spread) / 2)};
}

void TPdxPenReach::Reset() {
  startX_ = startY_ = x_ = y_ = length_ = across_ = along_ = 0;
  kept_.clear();
  overflowed_ = false;
}

void TPdxPenReach::MoveTo(double x, double y) {
  startX_ = x_ = x;
  startY_ = y_ = y;
}

void TPdxPenReach::LineTo(double x, double y, const TPdxMatrix& m) {
  const TPiece piece{x_, y_, x, y};
  x_ = x;
  y_ = y;
  const double dx = piece.X1 - piece.X0, dy = piece.Y1 - piece.Y0;
  const double length = std::hypot(dx, dy);
  if (!(length > 0) || !std::isfinite(length)) return;
  const double ux = dx / length, uy = dy / length;
  const TReach reach{Reach(m, -uy, ux), Reach(m, ux, uy)};
  if (!std::isfinite(reach.Across) || !std::isfinite(reach.Along)) return;
  Add(piece, length, reach, m);
}

void TPdxPenReach::Add(TPiece piece, double length, TReach reach, const TPdxMatrix& m) {
  length_ += length;
  across_ += length * reach.Across;
  along_ += length * reach.Along;
  if (overflowed_ || !Squashes(m)) return;
  if (kept_.size() >= limits::kMaxStrokePieces) {
    overflowed_ = true;
    kept_.clear();
    return;
  }
  kept_.push_back({piece, length, reach});
}

void TPdxPenReach::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, const TPdxMatrix& m) {
  const double x0 = x_, y0 = y_;
  const double span = std::hypot(x1 - x0, y1 - y0) + std::hypot(x2 - x1, y2 - y1) + std::hypot(x3 - x2, y3 - y2);
  const double wanted = std::isfinite(span) ? std::ceil(span / kCurvePieceSpan) : 1;
  const int pieces = static_cast<int>(std::clamp(wanted, 1.0, double{limits::kMaxCurvePieces}));
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces;
    LineTo(Cubic(x0, x1, x2, x3, t), Cubic(y0, y1, y2, y3, t), m);
  }
}

void TPdxPenReach::Close(const TPdxMatrix& m) { LineTo(startX_, startY_, m); }

std::optional<TPdxPenReach::TReach> TPdxPenReach::Mean() const {
  if (!(length_ > 0) || !std::isfinite(length_)) return std::nullopt;
  return TReach{across_ / length_, along_ / length_};
}

std::vector<TPdxPenReach::TGroup> TPdxPenReach::Groups() const {
  if (kept_.size() < 2) return {};
  struct TSums {
    double Length = 0, Across = 0, Along = 0;
    std::vector<TPiece> Pieces;
  };
  std::map<int, TSums> groups;
  for (const TKeptPiece& kept : kept_) {
    TSums& sums = groups[GroupOf(kept.Reach.Across)];
    sums.Length += kept.Length;
    sums.Across += kept.Length * kept.Reach.Across;
    sums.Along += kept.Length * kept.Reach.Along;
    sums.Pieces.push_back(kept.Piece);
  }
  std::vector<TGroup> out;
  for (auto& [key, sums] : groups)
    out.push_back({{sums.Across / sums.Length, sums.Along / sums.Length}, std::move(sums.Pieces)});
  return out;
}

}  // namespace orv::pdx
