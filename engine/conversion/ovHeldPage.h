#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "AffineMatrix.h"
#include "GraphicsTypes.h"
#include "ovConvUtils.h"
#include "ovPicturePlacement.h"
#include "ovWriterClasses.h"

namespace orv {

class TGraphic;
class TovDocumentWriter;

// The page a character reads level on: the page as shown, or that page
// turned by a quarter, where text standing on end as shown reads level (on
// a page whose /Rotate turns it by a quarter, the page before that turn).
enum class TovTextFrame : uint8_t { Shown, Turned };

// What the content extractor places on a page, held until the page ends:
// the page is laid out in one frame, the one most of its characters read
// level in. Characters of the other frame may follow as lines of their own.
class TovHeldPage {
 public:
  // The arguments of the writer's PlaceChar, in points on the frame's page.
  void AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
               bool continuesOperator, bool continuesString, char16_t character, double charSpacing);
  // A picture and its place on the page as shown; facesAsPlaced: its pixels face so already.
  void AddPicture(const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture, bool facesAsPlaced,
                  TovPictureCover cover);
  // The frame with more characters; the page as shown when neither has more.
  TovTextFrame MostTextIn() const;

  using TDrawPicture = std::function<void(const TovPicturePlacement&, std::unique_ptr<TGraphic>, bool facesAsPlaced,
                                          TovPictureCover cover)>;
  // Hands the frame's characters to the writer and every picture to
  // drawPicture, in the order they came, and empties the page. With
  // withOther, the other frame's characters come too, read level as in their
  // own frame, in a band of the frame's page (sides in device pixels) below
  // or above the frame's text where there is room for them.
  void Replay(TovDocumentWriter& writer, TovTextFrame frame, bool withOther, TPointD sides,
              const TDrawPicture& drawPicture);

 private:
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

  // The span of the frame's character boxes, in device pixels.
  TovRect TextBounds(TovTextFrame frame) const;
  // Where the other frame's characters move to on the frame's page, in device pixels.
  TPointD OtherFrameShift(TovTextFrame frame, TPointD sides) const;

  std::vector<std::variant<TChar, TPicture>> items_;
  // Each font once in a run of characters that share it.
  std::vector<TFont> fonts_;
  std::array<size_t, 2> counts_{};
};

}  // namespace orv
