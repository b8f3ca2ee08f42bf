#pragma once

#include <optional>
#include <vector>

#include "PdxGenericCanvas.h"

namespace orv::pdx {

// How much the matrix stretches lengths at most and at least (its singular
// values): a round pen's widths across its longest and shortest axes.
struct TStretches {
  double Longest = 0, Shortest = 0;
};
TStretches StretchesOf(const TPdxMatrix& m);

// How far a round pen of unit width reaches across a path and along it, in
// output space. A matrix that squashes one axis makes the pen an ellipse: a
// chart's flat trace is then far thinner than its spikes, and neither is
// the ellipse's long axis. Under such a matrix the path's straight pieces
// are kept (curves flattened), in groups of about one width across, so
// that each group can be stroked at its own width.
class TPdxPenReach {
 public:
  struct TReach {
    double Across = 0;  // the stroke's width
    double Along = 0;   // the pen's length along the path: what its caps add
  };
  struct TPiece {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  };
  // Pieces of about one width across, in path order, and their mean reach.
  struct TGroup {
    TReach Mean;
    std::vector<TPiece> Pieces;
  };

  void Reset();
  // Points in output space; m maps user space there (the pen is round in
  // user space).
  void MoveTo(double x, double y);
  void LineTo(double x, double y, const TPdxMatrix& m);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, const TPdxMatrix& m);
  // The closing leg back to the subpath's start.
  void Close(const TPdxMatrix& m);
  // Over the path's length; none for a path of no length.
  std::optional<TReach> Mean() const;
  // More than one group only where the pen is wider across some pieces than
  // others and the pieces were all kept.
  std::vector<TGroup> Groups() const;

 private:
  struct TKeptPiece {
    TPiece Piece;
    double Length = 0;
    TReach Reach;
  };
  void Add(TPiece piece, double length, TReach reach, const TPdxMatrix& m);

  double startX_ = 0, startY_ = 0, x_ = 0, y_ = 0;
  double length_ = 0;
  double across_ = 0, along_ = 0;  // sums weighted by length
  std::vector<TKeptPiece> kept_;
  bool overflowed_ = false;
};

}  // namespace orv::pdx
