/*
 * Keeps paths as lists of polygons, flattening each cubic Bézier into 16 chords as it is added,
 * and tests a point by casting a ray from it towards +x and counting the edges it crosses. Under
 * the winding rule each crossing is weighted by the edge's direction, and under the alternate rule
 * only the parity of the count matters. A region asks each of its paths in turn, so a point lies
 * inside the region only when every path holds it.
 */
#include "PolygonRegion.h"

namespace orv {
namespace {

constexpr int kBezierSteps = 16;

// Signed crossings of a ray to +x: +1 upwards, -1 downwards.
int Crossings(const std::vector<TPointD>& figure, double x, double y, bool signedCount) {
  int count = 0;
  for (size_t i = 0, n = figure.size(); i < n; ++i) {
    const TPointD& a = figure[i];
    const TPointD& b = figure[(i + 1) % n];
    // The half-open test counts a vertex lying exactly at y for only one of the two edges that
    // meet there, and it skips horizontal edges, so the division below never has a zero
    // denominator.
    if ((a.Y <= y) == (b.Y <= y)) continue;
    double crossX = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y);
    if (crossX <= x) continue;
    count += signedCount && b.Y < a.Y ? -1 : 1;
  }
  return count;
}

}  // namespace

void TPolygonPath::StartFigure() { figures_.emplace_back(); }

void TPolygonPath::AddPoint(TPointD point) {
  if (figures_.empty()) figures_.emplace_back();
  auto& figure = figures_.back();
  // Dropping repeated points keeps zero-length edges out of a figure.
  if (figure.empty() || figure.back().X != point.X || figure.back().Y != point.Y) figure.push_back(point);
}

void TPolygonPath::AddLine(TPointD from, TPointD to) {
  AddPoint(from);
  AddPoint(to);
}

void TPolygonPath::AddBezier(TPointD p0, TPointD p1, TPointD p2, TPointD p3) {
  AddPoint(p0);
  for (int i = 1; i <= kBezierSteps; ++i) {
    double t = static_cast<double>(i) / kBezierSteps, u = 1 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    AddPoint({w0 * p0.X + w1 * p1.X + w2 * p2.X + w3 * p3.X, w0 * p0.Y + w1 * p1.Y + w2 * p2.Y + w3 * p3.Y});
  }
}

void TPolygonPath::AddRectangle(double x, double y, double width, double height) {
  StartFigure();
  AddPoint({x, y});
  AddPoint({x + width, y});
  AddPoint({x + width, y + height});
  AddPoint({x, y + height});
  // The second StartFigure makes the next point start a new figure instead of extending the
  // rectangle.
  StartFigure();
}

bool TPolygonPath::Contains(double x, double y) const {
  int total = 0;
  for (const auto& figure : figures_)
    if (figure.size() > 2) total += Crossings(figure, x, y, rule_ == TFillRule::Winding);
  return rule_ == TFillRule::Winding ? total != 0 : (total % 2) != 0;
}

bool TPolygonRegion::Contains(double x, double y) const {
  for (const auto& part : parts_)
    if (!part.Contains(x, y)) return false;
  return true;
}

}  // namespace orv
