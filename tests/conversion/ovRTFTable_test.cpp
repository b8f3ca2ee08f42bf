/*
 * Checks the RTF of tables and cells and the border and shading words they use. Every paragraph
 * shares one header, so font and colour indices come from the same tables. CellParagraph makes a
 * table paragraph holding a single 12-point black run. A table writes each cell's definition words
 * before the row and the cell's paragraphs after them, each ended by \cell.
 */
#include "ovRTFTable.h"

#include <gtest/gtest.h>

#include "Exception.h"
#include "FixedRandom.h"
#include "RtfStructureCheck.h"
#include "ovRTFHeader.h"

namespace orv {
namespace {

class RTFTableTest : public ::testing::Test {
 protected:
  std::shared_ptr<TovStyleManager> styles_ = TovStyleManager::Acquire();
  orvtest::FixedRandom random_{1};
  TovRTFHeader header_{*styles_, random_};

  std::unique_ptr<TovRTFParagraph> CellParagraph(const std::u16string& text) {
    auto paragraph = std::make_unique<TovRTFParagraph>(header_, kParagraphInTable, -1);
    TovTextFormatting format;
    format.SetLineSpacingSet(false);
    paragraph->Item().SetTextFormatting(format);
    paragraph->Item().AddRun(text, header_.AddFont(TFont()), header_.AddColor(clBlack), 0, 12, 0, 0, 0);
    return paragraph;
  }
};

TEST_F(RTFTableTest, OneCellExample) {
  TovRTFTableItem table(header_, 0, 200);
  table.AddTableRow(20);
  table.AddCell(0, -1);
  TovRTFCell& cell = *table.GetRow(0)[0];
  cell.SetRight(96);
  cell.SetPen(TPen{clBlack, 1, TPenStyle::psClear});
  cell.AddParagraph(CellParagraph(u"Hi"));  // black after the cell's white
  // Row height 20 becomes \trrh-300 and the right edge 96 becomes \cellx1440. The clear pen leaves
  // only the side words with no border style, and the text colour is index 2 because the cell's
  // colour took index 1 first.
  EXPECT_EQ(table.WriteTo(),
            "\r\n{\\pard\\trowd\\trql\\trrh-300\\trleft0\r\n"
            "\\clbrdrl\\clbrdrt\\clbrdrr\\clbrdrb\\clshdng0\\clcfpat1\\clcbpat1\\clvertalt\\ql\\cellx1440\r\n"
            "\r\n\r\n\\pard\\intbl\\ql\\fi0\\li0\\ri0\\sb0{\\f0\\cf2\\fs24\\b0\\i0 \\expndtw0 Hi\r\n}\\cell\r\n"
            " \\pard\\intbl \\row \\pard}\r\n");
}

TEST_F(RTFTableTest, EmptyTableAndCellDefaults) {
  TovRTFTableItem empty(header_, 0, 0);
  // A table with no rows writes only an empty paragraph group.
  EXPECT_EQ(empty.WriteTo(), "\r\n{\\pard}\r\n");
  TovRTFTableItem table(header_, 10, 0);
  table.AddTableRow(-1);
  table.AddCell(0, -1);
  std::string text = table.WriteTo();
  // Left offset 10 becomes \trleft150, and a height of -1 is written as one pixel, -15.
  EXPECT_NE(text.find("\\trrh-15\\trleft150"), std::string::npos) << "automatic rows are written one pixel high";
  EXPECT_NE(text.find("\\cellx0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n\\cell\r\n"), std::string::npos) << "a cell without paragraphs";
  // Only row 0 exists, so asking for row 1 throws.
  EXPECT_THROW(table.GetRow(1), EListError);
}

TEST_F(RTFTableTest, BorderWordsPerPenStyleAndClearedFrameSides) {
  struct Case {
    TPen pen;
    TovFrame frame;
    const char* expected;
  } cases[] = {
      {{clBlack, 1, TPenStyle::psSolid}, {}, "\\brdrs\\brdrw15"},
      {{clBlack, 2, TPenStyle::psDash}, {}, "\\brdrdash\\brdrw30"},
      {{clBlack, 1, TPenStyle::psDot}, {}, "\\brdrdot\\brdrw15"},
      {{clBlack, 1, TPenStyle::psDashDot}, {}, "\\brdrdashd\\brdrw15"},
      {{clBlack, 1, TPenStyle::psDashDotDot}, {}, "\\brdrdashdd\\brdrw15"},
      {{clBlack, 1, TPenStyle::psInsideFrame}, {}, "\\brdrs\\brdrw15"},
      {{clBlack, 1, TPenStyle::psClear}, {}, ""},
      {{clBlack, 1, TPenStyle::psSolid}, {false, false, false, false, {}}, "\\brdrs\\brdrw15\\brdrt\\brdrr\\brdrb\\brdrl"},
  };
  // Width 1 gives \brdrw15 and width 2 gives \brdrw30, while a clear pen writes nothing. A default
  // frame adds no side words. A frame with all four sides false lists them as top, right, bottom,
  // left.
  for (const Case& c : cases) EXPECT_EQ(BorderWords(c.pen, c.frame), c.expected);
}

TEST_F(RTFTableTest, ShadingWordsAndColoursRegisteredWhenTheCellTakesItsBrush) {
  struct Case {
    TBrushStyle style;
    const char* word;
  } cases[] = {{TBrushStyle::bsSolid, "\\clshdng10000"}, {TBrushStyle::bsClear, "\\clshdng0"},
               {TBrushStyle::bsHorizontal, "\\clbghoriz"}, {TBrushStyle::bsVertical, "\\clbgvert"},
               {TBrushStyle::bsFDiagonal, "\\clbgfdiag"}, {TBrushStyle::bsBDiagonal, "\\clbgbdiag"},
               {TBrushStyle::bsCross, "\\clbgcross"},      {TBrushStyle::bsDiagCross, "\\clbgdcross"}};
  for (const Case& c : cases) {
    TovRTFCell cell(header_);
    cell.SetBrush(TBrush{clYellow, c.style});
    // The foreground pattern colour is yellow at index 2 in every case.
    const char* background = c.style == TBrushStyle::bsSolid ? "2" : "1";
    EXPECT_EQ(cell.ShadingText(), std::string(c.word) + "\\clcfpat2\\clcbpat" + background)
        << "a solid cell's background is its own colour, a pattern's is white";
  }
  // The colours are in the table before the header is written.
  EXPECT_EQ(header_.ColorCount(), 2);
}

TEST_F(RTFTableTest, CellParagraphsCloseTheirGroups) {
  TovRTFCell cell(header_);
  cell.SetHorizontalAlignment(3);
  cell.SetVerticalAlignment(TovVAlignment::vaBottom);
  for (const char16_t* text : {u"a", u"b", u"c"}) cell.AddParagraph(CellParagraph(text));
  EXPECT_EQ(cell.ParagraphCount(), 3);
  std::string text = cell.WriteTo();
  EXPECT_NE(text.find("a\r\n\\par}"), std::string::npos);
  EXPECT_NE(text.find("b\r\n\\par}"), std::string::npos);
  // Every paragraph but the last ends with \par and closes its group. The last closes without
  // \par, right before \cell.
  EXPECT_NE(text.find("c\r\n}\\cell\r\n"), std::string::npos);
  std::string definition = cell.DefinitionText();
  EXPECT_NE(definition.find("\\clvertalb\\cellx"), std::string::npos) << "alignment 3 writes no word";
  // The header opens the document group that the final brace closes.
  EXPECT_RTF_SOUND(header_.WriteTo() + "{" + text + "}}");
}

}  // namespace
}  // namespace orv
