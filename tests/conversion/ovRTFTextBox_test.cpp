/*
 * Checks the shape text that TovRTFTextbox writes around its paragraphs, on a 96 dpi screen so
 * each pixel is 15 twips. The box writes a \shpinst shape with its paragraphs in \shptxt, then a
 * \dptxbx drawing object holding the same paragraphs again. Elements that are not paragraphs are
 * left out. Paragraph makes one 12-point run with font index 0 and colour index 1, without
 * registering either in the header.
 */
#include "ovRTFTextBox.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "FixedRandom.h"
#include "RtfStructureCheck.h"
#include "ScreenGuard.h"
#include "ovRTFHeader.h"
#include "ovRTFParagraph.h"
#include "ovRTFPicture.h"

namespace orv {
namespace {

// Stands for a table inside the box: an element that is not a paragraph.
class TOtherElement : public TovRTFElement {
 public:
  // The marker lets the test see whether the box writes this element.
  std::string WriteTo() override { return "OTHER"; }
};

class RTFTextBoxTest : public ::testing::Test {
 protected:
  orvtest::ScreenGuard screen_{96};
  std::shared_ptr<TovStyleManager> styles_ = TovStyleManager::Acquire();
  orvtest::FixedRandom random_{1};
  TovRTFHeader header_{*styles_, random_};

  std::unique_ptr<TovRTFParagraph> Paragraph(const std::u16string& text) {
    auto paragraph = std::make_unique<TovRTFParagraph>(header_, 0, -1);
    TovTextFormatting format;
    format.SetLineSpacingSet(false);
    paragraph->Item().SetTextFormatting(format);
    paragraph->Item().AddRun(text, 0, 1, 0, 12, 0, 0, 0);
    return paragraph;
  }
};

TEST_F(RTFTextBoxTest, WholeTextOfABoxWithOneParagraph) {
  TovRTFTextbox box(false);
  box.SetRect({10, 20, 110, 70});
  box.AddParagraph(Paragraph(u"Hi"));
  const std::string para = "\r\n{\\pard\\ql\\fi0\\li0\\ri0\\sb0\\f0\\cf1\\fs24\\b0\\i0 \\expndtw0 Hi\\par}\r\n";
  // The rect (10,20)-(110,70) gives edges 150, 300, 1650 and 1050 and a drawing size of 1500 by
  // 750. The default pen is written as colour 16777215, and the paragraph text appears in full in
  // both parts.
  EXPECT_EQ(box.WriteTo(),
            "\r\n{\\shp{\\*\\shpinst\\shpleft150\\shptop300\\shpright1650\\shpbottom1050\\shpfhdr0"
            "{\\sp{\\sn dxTextLeft}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}{\\sp{\\sn dxTextRight}{\\sv 0}}"
            "{\\sp{\\sn dyTextBottom}{\\sv 0}}"
            "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt0"
            "{\\sp{\\sn shapeType}{\\sv 202}}\r\n{\\sp{\\sn posh}{\\sv 1}}\r\n{\\sp{\\sn anchorText}{\\sv 0}}\r\n"
            "{\\sp{\\sn lineType}{\\sv 0}}\r\n{\\sp{\\sn lineStyle}{\\sv 0}}\r\n{\\sp{\\sn lineDashing}{\\sv 0}}\r\n"
            "{\\sp{\\sn lineColor}{\\sv 16777215}}\r\n"
            "{\\shptxt \\ltrpar \\pard\\plain" + para + "}"
            "{\\shprslt{\\*\\do\\dobxpage\\dobypage\\dptxbx\\dpx150\\dpy300\\dpxsize1500\\dpysize750{\\dptxbxtext" +
                para + "}}}}}");
}

TEST_F(RTFTextBoxTest, PositionAnchorAndPenSelectTheirValues) {
  struct Case {
    uint8_t position, anchor;
    std::string posh, anchorText;
    const char* why;
  };
  // Position 2 stays 2 and any other value becomes 1. Anchors 1 and 2 are kept, and 7 falls back
  // to 0.
  const Case cases[] = {{2, 1, "2", "1", "position 2 and anchor 1"},
                        {3, 2, "1", "2", "position 3 maps to 1"},
                        {9, 7, "1", "0", "out of range: the first value"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TovRTFTextbox box(false);
    box.SetHorizontalPosition(c.position);
    box.SetAnchor(c.anchor);
    box.SetPen(TPen{clRed, 1, TPenStyle::psDot});
    std::string rtf = box.WriteTo();
    EXPECT_NE(rtf.find("{\\sp{\\sn posh}{\\sv " + c.posh + "}}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\sp{\\sn anchorText}{\\sv " + c.anchorText + "}}"), std::string::npos);
    // The dotted red pen gives dashing 2 and colour 255 in every case.
    EXPECT_NE(rtf.find("{\\sp{\\sn lineDashing}{\\sv 2}}\r\n{\\sp{\\sn lineColor}{\\sv 255}}"), std::string::npos);
  }
}

TEST_F(RTFTextBoxTest, OnlyParagraphsAreWritten) {
  TBitmap bitmap(2, 2);
  TovRTFTextbox box(true);
  box.AddParagraph(Paragraph(u"first"));
  box.Elements().push_back(std::make_unique<TOtherElement>());
  box.Elements().push_back(std::make_unique<TovRTFPicture>(bitmap));
  box.AddParagraph(Paragraph(u"second"));
  std::string rtf = box.WriteTo();
  EXPECT_EQ(rtf.find("OTHER"), std::string::npos);
  EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
  // The true flag passed to the constructor shows as \shpfhdr1.
  EXPECT_NE(rtf.find("\\shpfhdr1"), std::string::npos);
  size_t first = rtf.find("first"), second = rtf.find("second");
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(first, second);
  // This search starts after "second", so finding "first" again shows the text repeated in the
  // drawing object.
  EXPECT_NE(rtf.find("first", second), std::string::npos);  // again in the drawing object
  // Font 0 and colour 1, which the paragraphs use, are added before the header is written, so the
  // whole text can be checked as one document.
  header_.AddFont(TFont{});
  header_.AddColor(clBlack);
  EXPECT_RTF_SOUND(header_.WriteTo() + rtf + "}");
}

}  // namespace
}  // namespace orv
