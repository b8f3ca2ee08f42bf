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

namespace orv {

class TGraphic;
class TovDocumentWriter;

// The page a character reads level on: the page as shown, or the page
// before the quarter turn its /Rotate gives it.
enum class TovTextFrame : uint8_t { Shown, Unturned };

// What the content extractor places on a page turned by a quarter, held
// until the page ends: the page is laid out in one frame, the one most of
// its characters read level in. Characters of the other frame stand on end
// there and are left out, as turned text is; every picture is kept.
class TovHeldPage {
 public:
  // The arguments of the writer's PlaceChar, in points on the frame's page.
  void AddChar(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD at, double advance,
               bool continuesOperator, bool continuesString, char16_t character, double charSpacing);
  // A picture's rectangle on the page as shown.
  void AddPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture);
  // The frame with more characters; the page as shown when neither has more.
  TovTextFrame MostTextIn() const;
  // Hands the frame's characters to the writer and every picture, with its
  // rectangle on the page as shown, to drawPicture, in the order they came,
  // and empties the page.
  void Replay(TovDocumentWriter& writer, TovTextFrame frame,
              const std::function<void(const TovRect&, std::unique_ptr<TGraphic>)>& drawPicture);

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
    TovRect rect;
    std::unique_ptr<TGraphic> picture;
  };

  std::vector<std::variant<TChar, TPicture>> items_;
  // Each font once in a run of characters that share it.
  std::vector<TFont> fonts_;
  std::array<size_t, 2> counts_{};
};

}  // namespace orv
