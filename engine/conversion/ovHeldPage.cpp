#include "ovHeldPage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Graphic.h"
#include "Screen.h"
#include "ovDocumentWriter.h"

namespace orv {

TovHeldPage::TovHeldPage(double width, double height) : frames_{{TovPageTurn({1, 0}, width, height)}} {}

TovTextFrame TovHeldPage::FrameOf(TPointD reading) {
  if (frames_[lastFrame_].turn.Reads(reading)) return lastFrame_;
  for (TovTextFrame frame = 0; frame < frames_.size(); ++frame) {
    if (frames_[frame].turn.Reads(reading)) return lastFrame_ = frame;
  }
  // Text within a degree of up or down takes the quarter turn itself, so
  // that lines set a little aslant of it share its frame.
  const TovPageTurn& shown = frames_[kShownFrame].turn;
  const TovPageTurn own(reading, shown.Width(), shown.Height());
  const TovPageTurn quarters = own.Quarters();
  TFrame made{quarters.Reads(reading) ? quarters : own};
  made.group = frames_.size();
  for (TovTextFrame frame = 1; frame < frames_.size() && made.turn.Tilted(); ++frame) {
    const TFrame& held = frames_[frame];
    if (held.group == frame && held.turn.Tilted() && held.turn.ReadsNearly(reading)) {
      made.group = frame;
      break;
    }
  }
  frames_.push_back(made);
  return lastFrame_ = frames_.size() - 1;
}

void TovHeldPage::AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
                          bool continuesOperator, bool continuesString, char16_t character, double charSpacing) {
  if (fonts_.empty() || !(fonts_.back() == font)) fonts_.push_back(font);
  items_.emplace_back(TChar{frame, fonts_.size() - 1, box, at, advance, continuesOperator, continuesString, character,
                            charSpacing});
  TFrame& held = frames_[frame];
  const double pen = at.X * PixelsPerPoint();
  held.penLeft = held.count == 0 ? pen : std::min(held.penLeft, pen);
  ++held.count;
  // A blank's box is empty, at the page's corner: it spans no text.
  if (box.Right <= box.Left || box.Bottom <= box.Top) return;
  if (!held.spanned) held.bounds = box;
  held.spanned = true;
  held.bounds = {std::min(held.bounds.Left, box.Left), std::min(held.bounds.Top, box.Top),
                 std::max(held.bounds.Right, box.Right), std::max(held.bounds.Bottom, box.Bottom)};
  held.lineHeight = std::max(held.lineHeight, box.Bottom - box.Top);
}

void TovHeldPage::AddPicture(const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture,
                             bool facesAsPlaced, TovPictureCover cover) {
  items_.emplace_back(TPicture{placement, std::move(picture), facesAsPlaced, cover});
}

TovTextFrame TovHeldPage::MostTextIn() const {
  TovTextFrame most = kShownFrame;
  size_t total = 0;
  for (TovTextFrame frame = 0; frame < frames_.size(); ++frame) {
    total += frames_[frame].count;
    if (!frames_[frame].turn.Tilted() && frames_[frame].count > frames_[most].count) most = frame;
  }
  // Frames aslant hold the page only with two thirds of its text (a scan's
  // text layer set askew), so that labels at an angle beside a few level
  // words never turn the page.
  const std::vector<TFrame> groups = Groups();
  std::optional<TovTextFrame> largest;
  for (TovTextFrame frame = 1; frame < frames_.size(); ++frame) {
    const TFrame& held = frames_[frame];
    if (!held.turn.Tilted() || groups[held.group].count * 3 <= total * 2) continue;
    if (!largest || held.count > frames_[*largest].count) largest = frame;
  }
  return largest.value_or(most);
}

bool TovHeldPage::InColumns(TovTextFrame frame) const {
  const TFrame& held = frames_[frame];
  const TPointD reading = held.turn.Reading();
  return reading.X == 0 && reading.Y < 0 && held.columnGlyphs * 2 > held.count;
}

std::vector<TovHeldPage::TFrame> TovHeldPage::Groups() const {
  std::vector<TFrame> groups(frames_.size(), TFrame{frames_[kShownFrame].turn});
  for (const TFrame& held : frames_) {
    TFrame& group = groups[held.group];
    if (held.count == 0) continue;
    if (group.count == 0) {
      group.turn = held.turn;
      group.group = held.group;
    }
    group.penLeft = group.count == 0 ? held.penLeft : std::min(group.penLeft, held.penLeft);
    group.count += held.count;
    if (!held.spanned) continue;
    group.bounds = !group.spanned ? held.bounds
                                  : TovRect{std::min(group.bounds.Left, held.bounds.Left),
                                            std::min(group.bounds.Top, held.bounds.Top),
                                            std::max(group.bounds.Right, held.bounds.Right),
                                            std::max(group.bounds.Bottom, held.bounds.Bottom)};
    group.spanned = true;
    group.lineHeight = std::max(group.lineHeight, held.lineHeight);
  }
  return groups;
}

std::vector<bool> TovHeldPage::Written(TovTextFrame frame, const std::vector<TFrame>& groups) const {
  // A group aslant that spans a few lines is text of the page; fewer, a label at an angle.
  constexpr double kLines = 3;
  std::vector<bool> written(frames_.size());
  for (TovTextFrame other = 0; other < frames_.size(); ++other) {
    const TFrame& group = groups[frames_[other].group];
    const bool spansLines = group.spanned && group.bounds.Bottom - group.bounds.Top >= kLines * group.lineHeight;
    written[other] = frames_[other].group == frames_[frame].group || !frames_[other].turn.Tilted() || spansLines;
  }
  return written;
}

std::vector<TPointD> TovHeldPage::Shifts(TovTextFrame frame, const std::vector<TFrame>& groups,
                                         const std::vector<bool>& written) const {
  std::vector<TPointD> shifts(frames_.size(), TPointD{0, 0});
  const TFrame& page = groups[frames_[frame].group];
  if (!page.spanned) return shifts;
  const TPointD sides{page.turn.Width(), page.turn.Height()};
  // Text a tilted page's turn moves past its top or left edge comes back
  // in, its first pens too: a line's first letter starts left of its ink.
  TPointD pageShift{0, 0};
  if (page.turn.Tilted())
    pageShift = {std::ceil(std::max(0.0, -std::min(page.bounds.Left, page.penLeft))), std::max(0.0, -page.bounds.Top)};
  double below = page.bounds.Bottom + pageShift.Y;
  double above = page.bounds.Top + pageShift.Y;
  for (TovTextFrame other = 0; other < frames_.size(); ++other) {
    const TFrame& held = frames_[other];
    if (held.group == page.group) shifts[other] = pageShift;
    if (held.group == page.group || !held.spanned || !written[other]) continue;
    const TovRect& bounds = held.bounds;
    const double height = bounds.Bottom - bounds.Top;
    // A blank line's worth apart, so that no line of the page takes in two
    // frames' text; below the page's text first, where it reads after it,
    // else above it, where it stays on the page, else after it all the
    // same: never over the page's own lines.
    double top = below + held.lineHeight;
    if (top + height > sides.Y && above - held.lineHeight - height >= 0) {
      top = above - held.lineHeight - height;
      above = top;
    } else {
      below = top + height;
    }
    // Lines longer than the rest of the page move left as far as they start from its edge.
    const double dx = -std::min(std::max(0.0, bounds.Right - sides.X), std::max(0.0, bounds.Left));
    shifts[other] = {std::round(dx), std::round(top - bounds.Top)};
  }
  return shifts;
}

void TovHeldPage::Replay(TovDocumentWriter& writer, TovTextFrame frame, const TDrawPicture& drawPicture) {
  const std::vector<TFrame> groups = Groups();
  const std::vector<bool> written = Written(frame, groups);
  const std::vector<TPointD> shifts = Shifts(frame, groups, written);
  const double k = PixelsPerPoint();
  const double height = frames_[frame].turn.Height();
  for (auto& item : items_) {
    if (auto* picture = std::get_if<TPicture>(&item)) {
      drawPicture(picture->placement, std::move(picture->picture), picture->facesAsPlaced, picture->cover);
      continue;
    }
    TChar c = std::get<TChar>(item);
    if (!written[c.frame]) continue;
    const TPointD shift = shifts[c.frame];
    c.box = {c.box.Left + shift.X, c.box.Top + shift.Y, c.box.Right + shift.X, c.box.Bottom + shift.Y};
    // Its baseline is measured up from the foot of its own frame's page.
    c.at = {c.at.X + shift.X / k, c.at.Y - (shift.Y + frames_[c.frame].turn.Height() - height) / k};
    writer.PlaceChar(fonts_[c.font], c.box, c.at.X, c.at.Y, c.advance, c.continuesOperator, c.continuesString,
                     c.character, c.charSpacing);
  }
  items_.clear();
  fonts_.clear();
  frames_.assign(1, TFrame{frames_[kShownFrame].turn});
  lastFrame_ = kShownFrame;
}

}  // namespace orv
