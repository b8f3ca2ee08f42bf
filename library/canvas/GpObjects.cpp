/*
 * Keeps paths in the point-and-type form GDI+ uses and replays them into cairo. AddSegment and
 * CloseFigure share the newFigure_ flag: a start or close arms it, the next segment opens a figure
 * with a Start point, and a segment that begins where the open figure stands drops its first
 * point. SameShape compares the stored points and fill mode, and AppendTo walks them into cairo
 * path calls.
 */
#include "GpObjects.h"

#include <algorithm>

namespace orv::pdx {

void TGpPath::AddSegment(std::span<const TGpPointF> points, TPointType type) {
  // A line (0,0)-(5,5) followed by (5,5)-(9,0) in the same figure stores 3 points, not 4.
  const bool joins = !newFigure_ && !points_.empty() && points_.back().At == points.front();
  for (size_t i = joins ? 1 : 0; i < points.size(); ++i) {
    // Only the first point of a new figure is a Start; a joined segment starts at i = 1, so it
    // never adds one.
    const bool start = i == 0 && newFigure_;
    points_.push_back({points[i], start ? TPointType::Start : type, false});
  }
  newFigure_ = false;
}

void TGpPath::CloseFigure() {
  // On an empty path, nothing is marked, but the next segment still opens a new figure.
  if (!points_.empty()) points_.back().ClosesFigure = true;
  newFigure_ = true;
}

bool TGpPath::SameShape(const TGpPath& other) const {
  return fillMode_ == other.fillMode_ &&
         std::equal(points_.begin(), points_.end(), other.points_.begin(), other.points_.end(),
                    [](const TPoint& a, const TPoint& b) {
                      return a.At == b.At && a.Type == b.Type && a.ClosesFigure == b.ClosesFigure;
                    });
}

void TGpPath::AppendTo(cairo_t* context) const {
  for (size_t i = 0; i < points_.size(); ++i) {
    const TPoint& p = points_[i];
    if (p.Type == TPointType::Start) {
      cairo_move_to(context, p.At.X, p.At.Y);
    } else if (p.Type == TPointType::Bezier && i + 2 < points_.size()) {
      // A Bezier point takes the next two as its second control point and end point. With fewer
      // than two left, it is drawn as a line.
      cairo_curve_to(context, p.At.X, p.At.Y, points_[i + 1].At.X, points_[i + 1].At.Y, points_[i + 2].At.X,
                     points_[i + 2].At.Y);
      i += 2;
    } else {
      cairo_line_to(context, p.At.X, p.At.Y);
    }
    // This reads points_[i] after the skip, so the close flag of a curve is taken from its end
    // point.
    if (points_[i].ClosesFigure) cairo_close_path(context);
  }
}

}  // namespace orv::pdx
