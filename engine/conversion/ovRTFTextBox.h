#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GraphicsTypes.h"
#include "ovConvUtils.h"
#include "ovRTFElement.h"

namespace orv {

class TovRTFParagraph;

// A text box: a shape of type 202 holding paragraphs, written with its
// drawing-object form as the result. The rectangle is in screen pixels.
class TovRTFTextbox : public TovRTFElement {
 public:
  explicit TovRTFTextbox(bool headerFlag);

  void SetRect(const TovRect& rect) { rect_ = rect; }
  // Index 0 to 4 into the posh values "13211".
  void SetHorizontalPosition(uint8_t position) { horizontalPosition_ = position; }
  // Index 0 to 2 into the anchorText values "012".
  void SetAnchor(uint8_t anchor) { anchor_ = anchor; }
  void SetPen(const TPen& pen) { pen_ = pen; }
  void AddParagraph(std::unique_ptr<TovRTFParagraph> paragraph);
  // Other elements may sit in the list; only paragraphs are written.
  TovRTFElements& Elements() { return paragraphs_; }

  std::string WriteTo() override;

 private:
  std::string ParagraphsText();

  TovRect rect_;
  uint8_t horizontalPosition_ = 0;
  uint8_t anchor_ = 0;
  TovRTFElements paragraphs_;
  bool headerFlag_;
  TPen pen_;
};

}  // namespace orv
