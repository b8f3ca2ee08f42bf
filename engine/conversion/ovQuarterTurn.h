#pragma once

#include <cstdint>

#include "AffineMatrix.h"

namespace orv {

// The page as shown turned back by a quarter turn (90 or 270 degrees
// clockwise, as a /Rotate gives one, ISO 32000-1, 7.7.3.3): text standing
// on end as shown reads level there. Points are taken in one unit on the
// page as shown and come out in the same unit on the page turned back,
// whose sides are the shown page's swapped.
class TovQuarterTurn {
 public:
  // turn: 90 or 270 (any other value counts as 270); the sides of the page as shown.
  TovQuarterTurn(int32_t turn, double shownWidth, double shownHeight)
      : clockwise_(turn == 90), shownWidth_(shownWidth), shownHeight_(shownHeight) {}

  double Width() const { return shownHeight_; }
  double Height() const { return shownWidth_; }
  // The turn back of points on the page as shown, y down from the top.
  TAffineMatrix Matrix() const;
  // A direction on the page as shown, y up.
  TPointD Direction(TPointD shown) const;
  // A point on the page as shown, y down from the top, and y up from the bottom.
  TPointD FromTop(TPointD shown) const;
  TPointD FromBottom(TPointD shown) const;

 private:
  bool clockwise_;
  double shownWidth_;
  double shownHeight_;
};

}  // namespace orv
