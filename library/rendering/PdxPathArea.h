#pragma once

#include <optional>

namespace orv::pdx {

// Whether a path's points span an area. A fill of a path on one line (a
// rule drawn as a rectangle of no height, a lone segment) covers no pixel,
// where readers draw it as a hairline.
class TPdxPathArea {
 public:
  void Reset();
  // A point of the path in output space; a curve's control points too,
  // which hold the curve between them.
  void Add(double x, double y);
  bool HasArea() const { return hasArea_; }

 private:
  struct TPoint {
    double X = 0, Y = 0;
  };
  std::optional<TPoint> first_, second_;  // the line the points so far lie on
  bool hasArea_ = false;
};

}  // namespace orv::pdx
