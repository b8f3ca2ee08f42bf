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
  // The subpath is closed (h, re): a point added after it, without a new
  // subpath begun, draws on from the closed one's first point in a new one.
  void CloseSubpath();
  // A point of the path in output space; a curve's control points too,
  // which hold the curve between them.
  void Add(double x, double y);
  bool HasArea() const { return hasArea_ || current_.HasArea(); }
  // The segments the subpaths without area run along; a subpath of one
  // point has none.
  std::vector<TSegment> LinesWithoutArea() const;

 private:
  struct TPoint {
    double X = 0, Y = 0;
  };

  // The line a subpath's points lie on while they span no area, and how
  // far along it they reach.
  class TSubpath {
   public:
    void Add(double x, double y);
    bool HasArea() const { return hasArea_; }
    std::optional<TSegment> Line() const;
    std::optional<TPoint> First() const { return first_; }

   private:
    std::optional<TPoint> first_;
    std::optional<TPoint> unit_;  // the line's direction, once two points differ
    double least_ = 0, most_ = 0;  // along the line from the first point
    bool hasArea_ = false;
  };

  TSubpath current_;
  std::vector<TSegment> done_;  // of finished subpaths without area
  bool hasArea_ = false;         // a finished subpath has
  std::optional<TPoint> reopenAt_;  // where a closed subpath's next point starts
};

}  // namespace orv::pdx
