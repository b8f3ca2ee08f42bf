#include "ovQuarterTurn.h"

#include <algorithm>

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

TovRect TovQuarterTurn::Rect(const TovRect& shown) const {
  const TPointD a = FromTop({shown.Left, shown.Top});
  const TPointD b = FromTop({shown.Right, shown.Bottom});
  return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

}  // namespace orv
