#pragma once

#include <cmath>

#include "AffineMatrix.h"

namespace orv {

// The page as shown turned back so that text running one way on it reads
// level, rightwards: by a quarter turn (90 or 270 degrees clockwise, as a
// /Rotate gives one, ISO 32000-1, 7.7.3.3) or by any angle, about the
// page's middle. Its sides are the shown page's, swapped where the text
// runs nearer up or down than across. Points are taken in one unit on the
// page as shown and come out in the same unit on the page turned back.
class TovPageTurn {
 public:
  // Whether a direction runs within a degree of level, either way; a skew
  // as well as a tilt turns it further.
  static bool IsLevel(TPointD direction) { return std::abs(direction.Y) <= kMaxTilt * std::abs(direction.X); }

  // reading: the way the text runs on the page as shown, y up, of any
  // length but 0; the sides of the page as shown.
  TovPageTurn(TPointD reading, double shownWidth, double shownHeight);

  double Width() const { return across_ ? shownHeight_ : shownWidth_; }
  double Height() const { return across_ ? shownWidth_ : shownHeight_; }
  // The way the text runs on the page as shown, of length 1.
  TPointD Reading() const { return {cos_, sin_}; }
  // Whether it turns by other than a whole number of quarters.
  bool Tilted() const { return cos_ != 0 && sin_ != 0; }
  // Whether text running this way on the page as shown (y up) reads level
  // and rightwards on this page, within a degree.
  bool Reads(TPointD reading) const;
  // Whether text running this way reads within a few degrees of level and
  // rightwards on this page: a scan's lines drifting, the two pages of a
  // spread each set a little askew.
  bool ReadsNearly(TPointD reading) const;
  // Whether it leaves the page as shown as it is.
  bool KeepsThePage() const { return cos_ == 1 && sin_ == 0; }
  // The whole number of quarters nearest to this turn.
  TovPageTurn Quarters() const;
  // The turn back of points on the page as shown, y down from the top.
  TAffineMatrix Matrix() const;
  // A direction on the page as shown, y up.
  TPointD Direction(TPointD shown) const { return {cos_ * shown.X + sin_ * shown.Y, cos_ * shown.Y - sin_ * shown.X}; }
  // A point on the page as shown, y down from the top, and y up from the bottom.
  TPointD FromTop(TPointD shown) const { return Matrix().Apply(shown.X, shown.Y); }
  TPointD FromBottom(TPointD shown) const;

 private:
  // The tangent of one degree.
  static constexpr double kMaxTilt = 0.0175;
  // The tangent of five degrees.
  static constexpr double kMaxDrift = 0.0875;

  double cos_;
  double sin_;
  bool across_;
  double shownWidth_;
  double shownHeight_;
};

}  // namespace orv
