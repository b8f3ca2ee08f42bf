#include "ovHeldPage.h"

#include "Graphic.h"
#include "ovDocumentWriter.h"

namespace orv {

void TovHeldPage::AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
                          bool continuesOperator, bool continuesString, char16_t character, double charSpacing) {
  if (fonts_.empty() || !(fonts_.back() == font)) fonts_.push_back(font);
  items_.emplace_back(TChar{frame, fonts_.size() - 1, box, at, advance, continuesOperator, continuesString, character,
                            charSpacing});
  ++counts_[static_cast<size_t>(frame)];
}

void TovHeldPage::AddPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture) {
  items_.emplace_back(TPicture{rect, std::move(picture)});
}

TovTextFrame TovHeldPage::MostTextIn() const {
  return counts_[static_cast<size_t>(TovTextFrame::Unturned)] > counts_[static_cast<size_t>(TovTextFrame::Shown)]
             ? TovTextFrame::Unturned
             : TovTextFrame::Shown;
}

void TovHeldPage::Replay(TovDocumentWriter& writer, TovTextFrame frame,
                         const std::function<void(const TovRect&, std::unique_ptr<TGraphic>)>& drawPicture) {
  for (auto& item : items_) {
    if (auto* picture = std::get_if<TPicture>(&item)) {
      drawPicture(picture->rect, std::move(picture->picture));
      continue;
    }
    const TChar& c = std::get<TChar>(item);
    if (c.frame == frame)
      writer.PlaceChar(fonts_[c.font], c.box, c.at.X, c.at.Y, c.advance, c.continuesOperator, c.continuesString,
                       c.character, c.charSpacing);
  }
  items_.clear();
  fonts_.clear();
  counts_ = {};
}

}  // namespace orv
