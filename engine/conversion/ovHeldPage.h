#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "AffineMatrix.h"
#include "GraphicsTypes.h"
#include "ovConvUtils.h"
#include "ovPageTurn.h"
#include "ovPicturePlacement.h"
#include "ovWriterClasses.h"

namespace orv {

class TGraphic;
class TovDocumentWriter;

// The page a character reads level on, by the number its frame took on the
// page: the page as shown, or that page turned back, where text running up,
// down or aslant as shown reads level (on a page whose /Rotate turns it by
// a quarter, the page before that turn is one such).
using TovTextFrame = size_t;
inline constexpr TovTextFrame kShownFrame = 0;

// What the content extractor places on a page, held until the page ends:
// the page is laid out in one frame, the one most of its characters read
// level in. Characters of each other frame that runs along or across the
// page as shown follow as a block of lines of their own, and so do those of
// a frame aslant that spans several lines; a label set at an angle is left
// out. Frames aslant a few degrees apart make one group, laid out together.
class TovHeldPage {
 public:
  // The sides of the page as shown, in device pixels.
  TovHeldPage(double width, double height);

  // The frame text running this way on the page as shown (y up; not level)
  // reads level in: one its text took already when it runs within a degree
  // of it, else a new one.
  TovTextFrame FrameOf(TPointD reading);
  // The frame's page, in device pixels.
  const TovPageTurn& Turn(TovTextFrame frame) const { return frames_[frame].turn; }
  // The arguments of the writer's PlaceChar, in points on the frame's page.
  void AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
               bool continuesOperator, bool continuesString, char16_t character, double charSpacing);
  // Notes that a glyph of the frame was written vertically, down a column.
  void AddColumnGlyph(TovTextFrame frame) { ++frames_[frame].columnGlyphs; }
  // Whether the frame's text is mostly columns running down the page as
  // shown: its lines are the page's columns, not lines of a turned page.
  bool InColumns(TovTextFrame frame) const;
  // A picture and its place on the page as shown; facesAsPlaced: its pixels face so already.
  void AddPicture(const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture, bool facesAsPlaced,
                  TovPictureCover cover);
  // The frame with the most characters, of those along or across the page
  // as shown (the page as shown where none has more), unless a group of
  // frames aslant holds two thirds of them: then its frame with the most.
  TovTextFrame MostTextIn() const;

  using TDrawPicture = std::function<void(const TovPicturePlacement&, std::unique_ptr<TGraphic>, bool facesAsPlaced,
                                          TovPictureCover cover)>;
  // Hands the characters to the writer laid out on the frame's page and
  // every picture to drawPicture, in the order they came, and empties the
  // page. The other frames' characters read level as in their own frame,
  // each frame's in a band below or above the frame's text where there is
  // room for it, else below it all the same, never over its lines.
  void Replay(TovDocumentWriter& writer, TovTextFrame frame, const TDrawPicture& drawPicture);

 private:
  struct TFrame {
    TovPageTurn turn;
    size_t count = 0;
    size_t columnGlyphs = 0;  // of its characters, those written vertically
    bool spanned = false;  // whether a character box of it is not empty
    TovRect bounds{};      // of its character boxes, in device pixels
    double lineHeight = 0; // its tallest character box
    double penLeft = 0;    // its leftmost pen, in device pixels: left of its glyph boxes by their side bearings
    // The first frame aslant within a few degrees of it: frames of one
    // group are laid out together, each line level in its own frame.
    TovTextFrame group = kShownFrame;
  };
  struct TChar {
    TovTextFrame frame;
    size_t font;  // in fonts_
    TovRect box;
    TPointD at;
    double advance;
    bool continuesOperator;
    bool continuesString;
    char16_t character;
    double charSpacing;
  };
  struct TPicture {
    TovPicturePlacement placement;
    std::unique_ptr<TGraphic> picture;
    bool facesAsPlaced;
    TovPictureCover cover;
  };

  // Each group's frames together (their counts, bounds and pens), at its
  // first frame's index; a frame along or across the page is its own group.
  std::vector<TFrame> Groups() const;
  // Whether each frame's text is written when the page is laid out in frame.
  std::vector<bool> Written(TovTextFrame frame, const std::vector<TFrame>& groups) const;
  // Where each frame's characters move to on the frame's page, in device pixels.
  std::vector<TPointD> Shifts(TovTextFrame frame, const std::vector<TFrame>& groups,
                              const std::vector<bool>& written) const;

  std::vector<TFrame> frames_;
  TovTextFrame lastFrame_ = kShownFrame;
  std::vector<std::variant<TChar, TPicture>> items_;
  // Each font once in a run of characters that share it.
  std::vector<TFont> fonts_;
};

}  // namespace orv
