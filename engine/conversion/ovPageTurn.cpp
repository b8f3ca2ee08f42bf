#include "ovPageTurn.h"

#include <cmath>

namespace orv {

TovPageTurn::TovPageTurn(TPointD reading, double shownWidth, double shownHeight)
    : shownWidth_(shownWidth), shownHeight_(shownHeight) {
  const double length = std::hypot(reading.X, reading.Y);
  cos_ = reading.X / length;
  sin_ = reading.Y / length;
  across_ = std::abs(sin_) > std::abs(cos_);
}

TovPageTurn TovPageTurn::Quarters() const {
  const TPointD nearest = across_ ? TPointD{0, std::copysign(1.0, sin_)} : TPointD{std::copysign(1.0, cos_), 0};
  return {nearest, shownWidth_, shownHeight_};
}

bool TovPageTurn::Reads(TPointD reading) const {
  const TPointD turned = Direction(reading);
  return turned.X > 0 && IsLevel(turned);
}

bool TovPageTurn::ReadsNearly(TPointD reading) const {
  const TPointD turned = Direction(reading);
  return turned.X > 0 && std::abs(turned.Y) <= kMaxDrift * turned.X;
}

TAffineMatrix TovPageTurn::Matrix() const {
  // x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy, y down: the page's
  // middle stays the middle. A quarter turn clockwise gives (y, width - x),
  // the other (height - y, x).
  const double middleX = shownWidth_ / 2;
  const double middleY = shownHeight_ / 2;
  return {cos_,
          sin_,
          -sin_,
          cos_,
          Width() / 2 - (cos_ * middleX - sin_ * middleY),
          Height() / 2 - (sin_ * middleX + cos_ * middleY)};
}

TPointD TovPageTurn::FromBottom(TPointD shown) const {
  const TPointD turned = FromTop({shown.X, shownHeight_ - shown.Y});
  return {turned.X, Height() - turned.Y};
}

}  // namespace orv
