#include "ovHeldPage.h"

#include <algorithm>
#include <cmath>

#include "Graphic.h"
#include "Screen.h"
#include "ovDocumentWriter.h"

namespace orv {
namespace {

TovTextFrame OtherThan(TovTextFrame frame) {
  return frame == TovTextFrame::Shown ? TovTextFrame::Turned : TovTextFrame::Shown;
}

}  // namespace

void TovHeldPage::AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
                          bool continuesOperator, bool continuesString, char16_t character, double charSpacing) {
  if (fonts_.empty() || !(fonts_.back() == font)) fonts_.push_back(font);
  items_.emplace_back(TChar{frame, fonts_.size() - 1, box, at, advance, continuesOperator, continuesString, character,
                            charSpacing});
  ++counts_[static_cast<size_t>(frame)];
}

void TovHeldPage::AddPicture(const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture,
                             bool facesAsPlaced, TovPictureCover cover) {
  items_.emplace_back(TPicture{placement, std::move(picture), facesAsPlaced, cover});
}

TovTextFrame TovHeldPage::MostTextIn() const {
  return counts_[static_cast<size_t>(TovTextFrame::Turned)] > counts_[static_cast<size_t>(TovTextFrame::Shown)]
             ? TovTextFrame::Turned
             : TovTextFrame::Shown;
}

TovRect TovHeldPage::TextBounds(TovTextFrame frame) const {
  TovRect bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& item : items_) {
    const auto* c = std::get_if<TChar>(&item);
    if (!c || c->frame != frame) continue;
    bounds.Left = std::min(bounds.Left, c->box.Left);
    bounds.Top = std::min(bounds.Top, c->box.Top);
    bounds.Right = std::max(bounds.Right, c->box.Right);
    bounds.Bottom = std::max(bounds.Bottom, c->box.Bottom);
  }
  return bounds;
}

TPointD TovHeldPage::OtherFrameShift(TovTextFrame frame, TPointD sides) const {
  const TovRect own = TextBounds(frame);
  const TovRect other = TextBounds(OtherThan(frame));
  if (!std::isfinite(own.Top) || !std::isfinite(other.Top)) return {0, 0};
  const double height = other.Bottom - other.Top;
  // A blank line's worth apart, so that no line of the page takes in both
  // frames' text; below the page's text first, where it reads after it.
  double lineHeight = 0;
  for (const auto& item : items_)
    if (const auto* c = std::get_if<TChar>(&item); c && c->frame != frame)
      lineHeight = std::max(lineHeight, c->box.Bottom - c->box.Top);
  double top = own.Bottom + lineHeight;
  if (top + height > sides.Y) top = own.Top - lineHeight - height;
  if (top < 0) top = std::max(0.0, sides.Y - height);
  // Lines longer than the rest of the page move left as far as they start from its edge.
  const double dx = -std::min(std::max(0.0, other.Right - sides.X), std::max(0.0, other.Left));
  return {std::round(dx), std::round(top - other.Top)};
}

void TovHeldPage::Replay(TovDocumentWriter& writer, TovTextFrame frame, bool withOther, TPointD sides,
                         const TDrawPicture& drawPicture) {
  const TPointD shift = withOther ? OtherFrameShift(frame, sides) : TPointD{0, 0};
  const double k = PixelsPerPoint();
  for (auto& item : items_) {
    if (auto* picture = std::get_if<TPicture>(&item)) {
      drawPicture(picture->placement, std::move(picture->picture), picture->facesAsPlaced, picture->cover);
      continue;
    }
    TChar c = std::get<TChar>(item);
    if (c.frame != frame) {
      if (!withOther) continue;
      c.box = {c.box.Left + shift.X, c.box.Top + shift.Y, c.box.Right + shift.X, c.box.Bottom + shift.Y};
      // Its baseline is measured up from the foot of its own page, whose
      // sides are this page's swapped.
      c.at = {c.at.X + shift.X / k, c.at.Y - (shift.Y + sides.X - sides.Y) / k};
    }
    writer.PlaceChar(fonts_[c.font], c.box, c.at.X, c.at.Y, c.advance, c.continuesOperator, c.continuesString,
                     c.character, c.charSpacing);
  }
  items_.clear();
  fonts_.clear();
  counts_ = {};
}

}  // namespace orv
