#pragma once

#include <optional>

#include "PdxGenericCanvas.h"

namespace orv::pdx {

// How far a round pen of unit width reaches across a path and along it, in
// output space, averaged over the path's length. A matrix that squashes
// one axis makes the pen an ellipse: a chart's flat trace is then far
// thinner than its spikes, and neither is the ellipse's long axis. Curves
// count by their control polygons, which run the way the curve does.
class TPdxPenReach {
 public:
  struct TReach {
    double Across = 0;  // the stroke's width
    double Along = 0;   // the pen's length along the path: what its caps add
  };

  void Reset();
  // Points in output space; m maps user space there (the pen is round in
  // user space).
  void MoveTo(double x, double y);
  void LineTo(double x, double y, const TPdxMatrix& m);
  // The closing leg back to the subpath's start.
  void Close(const TPdxMatrix& m);
  // None for a path of no length.
  std::optional<TReach> Mean() const;

 private:
  double startX_ = 0, startY_ = 0, x_ = 0, y_ = 0;
  double length_ = 0;
  double across_ = 0, along_ = 0;  // sums weighted by length
};

}  // namespace orv::pdx
