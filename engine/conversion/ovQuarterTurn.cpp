#include "ovQuarterTurn.h"

namespace orv {

TPointD TovQuarterTurn::Direction(TPointD shown) const {
  return clockwise_ ? TPointD{-shown.Y, shown.X} : TPointD{shown.Y, -shown.X};
}

TAffineMatrix TovQuarterTurn::Matrix() const {
  // x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy: (y, width - x) after
  // a clockwise turn, (height - y, x) after the other.
  return clockwise_ ? TAffineMatrix{0, -1, 1, 0, 0, shownWidth_} : TAffineMatrix{0, 1, -1, 0, shownHeight_, 0};
}

TPointD TovQuarterTurn::FromTop(TPointD shown) const { return Matrix().Apply(shown.X, shown.Y); }

TPointD TovQuarterTurn::FromBottom(TPointD shown) const {
  const TPointD turned = FromTop({shown.X, shownHeight_ - shown.Y});
  return {turned.X, Height() - turned.Y};
}

}  // namespace orv
