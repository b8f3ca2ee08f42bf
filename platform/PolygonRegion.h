#pragma once

#include <vector>

#include "AffineMatrix.h"

namespace orv {

enum class TFillRule { Alternate, Winding };

// A path of straight figures: curves are flattened as they are added. Only
// point tests are asked of it, so nothing else is kept.
class TPolygonPath {
 public:
  explicit TPolygonPath(TFillRule rule) : rule_(rule) {}

  void StartFigure();
  void AddLine(TPointD from, TPointD to);
  void AddBezier(TPointD p0, TPointD p1, TPointD p2, TPointD p3);
  void AddRectangle(double x, double y, double width, double height);
  // Figures are closed for the point test in any case.
  bool Contains(double x, double y) const;

 private:
  void AddPoint(TPointD point);

  TFillRule rule_;
  std::vector<std::vector<TPointD>> figures_;
};

// The intersection of paths; with none, every point is inside.
class TPolygonRegion {
 public:
  void Intersect(TPolygonPath path) { parts_.push_back(std::move(path)); }
  bool Contains(double x, double y) const;

 private:
  std::vector<TPolygonPath> parts_;
};

}  // namespace orv
