/*
 * Writes a text box as an RTF shape. Its text group and its drawing-object result both carry the
 * same paragraphs text, which ParagraphsText gathers once. The pixel rectangle gives the position
 * and size, the pen gives the outline, and small index tables give the posh and anchorText values.
 */
#include "ovRTFTextBox.h"

#include "ovRTFParagraph.h"
#include "ovRTFShapeConsts.h"
#include "ovRTFShapes.h"

namespace orv {
namespace {

constexpr std::string_view kHorizontalPositions = "13211";
constexpr std::string_view kAnchors = "012";
constexpr uint8_t kParagraphElement = 4;

// The character at index, or the first one for an index past the end.
std::string Pick(std::string_view values, uint8_t index) {
  // An index past the end picks the first character, so a horizontal position of 7 writes 1.
  return std::string(1, values[index < values.size() ? index : 0]);
}

}  // namespace

// The pen's colour stays clNone until SetPen replaces the pen.
TovRTFTextbox::TovRTFTextbox(bool headerFlag) : headerFlag_(headerFlag) { pen_.Color = clNone; }

void TovRTFTextbox::AddParagraph(std::unique_ptr<TovRTFParagraph> paragraph) {
  paragraphs_.push_back(std::move(paragraph));
}

std::string TovRTFTextbox::ParagraphsText() {
  std::string text;
  // Only elements that report type 4 are written; any other element in the list is skipped.
  for (const auto& element : paragraphs_)
    if (element->GetElementType() == kParagraphElement) text += element->WriteTo();
  return text;
}

std::string TovRTFTextbox::WriteTo() {
  std::string crlf(kCRLF);
  std::string text = crlf + "{\\shp{\\*\\shpinst\\shpleft" + Twips(rect_.Left) + "\\shptop" + Twips(rect_.Top) +
                     "\\shpright" + Twips(rect_.Right) + "\\shpbottom" + Twips(rect_.Bottom) +
                     (headerFlag_ ? "\\shpfhdr1" : "\\shpfhdr0");
  text += ShapeProperty("dxTextLeft", "0") + ShapeProperty("dyTextTop", "0") + ShapeProperty("dxTextRight", "0") +
          ShapeProperty("dyTextBottom", "0");
  text += "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt0";
  text += ShapeProperty("shapeType", "202") + crlf + ShapeProperty("posh", Pick(kHorizontalPositions, horizontalPosition_)) +
          crlf + ShapeProperty("anchorText", Pick(kAnchors, anchor_)) + crlf;
  text += LineProperties(pen_);
  // The same text is inserted twice, into \shptxt and into \dptxbxtext, so it is built only once.
  std::string paragraphs = ParagraphsText();
  text += "{\\shptxt \\ltrpar \\pard\\plain" + paragraphs + "}";
  text += "{\\shprslt{\\*\\do\\dobxpage\\dobypage\\dptxbx\\dpx" + Twips(rect_.Left) + "\\dpy" + Twips(rect_.Top) +
          "\\dpxsize" + Twips(rect_.Right - rect_.Left) + "\\dpysize" + Twips(rect_.Bottom - rect_.Top) +
          "{\\dptxbxtext" + paragraphs + "}}" + "}}}";
  return text;
}

}  // namespace orv
