#pragma once

#include <optional>
#include <vector>

namespace orv::pdx {

// Whether a path's subpaths span an area. A subpath on one line (a rule
// drawn as a rectangle of no height, a lone segment) covers no pixel when
// filled, where readers draw it as a hairline: its segment is kept for that,
// whatever the path's other subpaths cover.
class TPdxPathArea {
 public:
  struct TSegment {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  };

  void Reset();
  // A new subpath begins (m, re); the one before it is done.
  void StartSubpath();
  // A point of the path in output space; a curve's control points too,
  // which hold the curve between them.
  void Add(double x, double y);
  bool HasArea() const { return hasArea_ || current_.HasArea(); }
  // The segments the subpaths without area run along; a subpath of one
  // point has none.
  std::vector<TSegment> LinesWithoutArea() const;

 private:
  // The line a subpath's points lie on while they span no area, and how
  // far along it they reach.
  class TSubpath {
   public:
    void Add(double x, double y);
    bool HasArea() const { return hasArea_; }
    std::optional<TSegment> Line() const;

   private:
    struct TPoint {
      double X = 0, Y = 0;
    };
    std::optional<TPoint> first_;
    std::optional<TPoint> unit_;  // the line's direction, once two points differ
    double least_ = 0, most_ = 0;  // along the line from the first point
    bool hasArea_ = false;
  };

  TSubpath current_;
  std::vector<TSegment> done_;  // of finished subpaths without area
  bool hasArea_ = false;         // a finished subpath has
};

}  // namespace orv::pdx
