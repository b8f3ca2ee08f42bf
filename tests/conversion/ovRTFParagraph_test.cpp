/*
 * Checks how a paragraph writer turns its item's text formatting and runs into RTF, with indents,
 * spacing and tab positions converted from pixels to twips at 15 per pixel. Paragraphs are built
 * against a header, which supplies the list and style tables they refer to. Flags decide whether
 * the paragraph sits in a table cell or a list, and a style index chooses the style whose format
 * replaces a run's own.
 */
#include "ovRTFParagraph.h"

#include <gtest/gtest.h>

#include "FixedRandom.h"
#include "ovRTFHeader.h"

namespace orv {
namespace {

class RTFParagraphTest : public ::testing::Test {
 protected:
  std::shared_ptr<TovStyleManager> styles_ = TovStyleManager::Acquire();
  orvtest::FixedRandom random_{1};
  TovRTFHeader header_{*styles_, random_};

  // Switching off the line spacing keeps \sl words out, so the expected strings hold only the
  // words under test.
  TovRTFParagraph Plain(uint8_t flags = 0, int styleIndex = -1) {
    TovRTFParagraph paragraph(header_, flags, styleIndex);
    TovTextFormatting format;
    format.SetLineSpacingSet(false);
    paragraph.Item().SetTextFormatting(format);
    return paragraph;
  }
};

TEST_F(RTFParagraphTest, PlainRunAndEmptyParagraph) {
  TovRTFParagraph paragraph = Plain();
  EXPECT_EQ(paragraph.WriteTo(), "\r\n{\\pard\\ql\\fi0\\li0\\ri0\\sb0\\par}\r\n");
  paragraph.Item().AddRun(u"Hello", 0, 1, 0, 12, 0, 0, 0);
  // The run's size 12 becomes \fs24; unset bold and italic still write \b0\i0.
  EXPECT_EQ(paragraph.WriteTo(), "\r\n{\\pard\\ql\\fi0\\li0\\ri0\\sb0\\f0\\cf1\\fs24\\b0\\i0 \\expndtw0 Hello\\par}\r\n");
}

TEST_F(RTFParagraphTest, RunFormatTabAndSpacing) {
  TovRTFParagraph paragraph = Plain();
  paragraph.Item().AddRun(u"x", 2, 3, fsBold | fsItalic | fsUnderline, 10, 0, 1, 96);
  // The values 1 and 96 come out as \expndtw15 and \tx1440, both at 15 twips per pixel, and the
  // tab stop is followed by \tab before the text.
  EXPECT_EQ(paragraph.WriteTo(),
            "\r\n{\\pard\\ql\\fi0\\li0\\ri0\\sb0\\f2\\cf3\\fs20 \\b \\i \\ul \\expndtw15 \\tx1440\\tab x\\par}\r\n");
}

TEST_F(RTFParagraphTest, FormattingWordsAlignmentLineSpacingAndBorder) {
  struct Case {
    uint8_t alignment;
    bool atLeast;
    const char* expected;
  } cases[] = {
      {1, false, "{\\pard\\qr\\fi-15\\li30\\ri45\\sb60\\sl-240\\slmult0"},
      {2, true, "{\\pard\\qc\\fi-15\\li30\\ri45\\sb60\\sl240\\slmult0"},
      {3, false, "{\\pard\\qj"},
      {9, false, "{\\pard\\ql"},
  };
  // Indents -1, 2, 3 and space 4 become -15, 30, 45 and 60 twips; spacing 16 becomes \sl240 when
  // "at least" and \sl-240 (exact) otherwise. Alignments 1, 2 and 3 give \qr, \qc and \qj, and an
  // unknown value such as 9 falls back to \ql.
  for (const Case& c : cases) {
    TovRTFParagraph paragraph(header_, 0, -1);
    TovTextFormatting format;
    format.SetFirstIndent(-1);
    format.SetLeftIndent(2);
    format.SetRightIndent(3);
    format.SetSpaceBefore(4);
    format.SetLineSpacing(c.atLeast ? 16 : -16);
    format.SetAtLeast(c.atLeast);
    format.SetAlignment(c.alignment);
    paragraph.Item().SetTextFormatting(format);
    EXPECT_NE(paragraph.WriteTo().find(c.expected), std::string::npos) << paragraph.WriteTo();
  }
  TovRTFParagraph bordered = Plain();
  TovTextFormatting format;
  format.SetLineSpacingSet(false);
  format.Border().DrawLeft = true;
  format.Border().DrawBottom = true;
  format.Border().Spacing = 2;
  bordered.Item().SetTextFormatting(format);
  // Border spacing 2 becomes \brsp30 after each drawn side, and the bottom border adds \brdrbtw
  // with its own spacing.
  EXPECT_NE(bordered.WriteTo().find("\\sb0\\brdrl\\brsp30\\brdrb\\brsp30\\brdrbtw\\brsp30\\par}"), std::string::npos);
}

TEST_F(RTFParagraphTest, TableCellParagraphLeavesItsGroupOpen) {
  TovRTFParagraph paragraph = Plain(kParagraphInTable);
  paragraph.Item().AddRun(u"Hi", 0, 1, 0, 12, 0, 0, 0);
  // Inside a table the paragraph has no brace of its own, adds \intbl, and leaves its run group
  // and the cell open, with no \par.
  EXPECT_EQ(paragraph.WriteTo(), "\r\n\\pard\\intbl\\ql\\fi0\\li0\\ri0\\sb0{\\f0\\cf1\\fs24\\b0\\i0 \\expndtw0 Hi\r\n");
}

TEST_F(RTFParagraphTest, ListItemNamesItsListOnlyWhenItExists) {
  header_.AddNumberedList(0, 0, 0, 1);
  TovRTFParagraph item = Plain(kParagraphListItem);
  item.SetListIndex(0);
  EXPECT_NE(item.WriteTo().find("{\\pard\\ls1\\ql"), std::string::npos);
  item.SetListIndex(5);
  // A list item writes \ls only when its index names an existing list; a paragraph without the
  // list flag never does.
  EXPECT_NE(item.WriteTo().find("{\\pard\\ql"), std::string::npos) << "an index past the list table is skipped";
  TovRTFParagraph notAnItem = Plain(0);
  notAnItem.SetListIndex(0);
  EXPECT_EQ(notAnItem.WriteTo().find("\\ls1"), std::string::npos);
}

TEST_F(RTFParagraphTest, StyledRunsWriteTheStyleCodeAndFormat) {
  TFont font;
  font.Name = "Courier New";
  font.Size = 9;
  int style = header_.AddParagraphStyle(font, clRed, "Mono");
  TovRTFParagraph paragraph = Plain(0, style);
  paragraph.Item().AddRun(u"x", 5, 5, fsBold, 30, 0, 0, 0);
  // The style's font and colour (\f0\cf1) and size 9 (\fs18) replace the run's own font 5, colour
  // 5, size 30 and bold.
  EXPECT_NE(paragraph.WriteTo().find(" \\s11\\f0\\cf1\\fs18\\b0\\i0 \\expndtw0 x"), std::string::npos)
      << paragraph.WriteTo();
  TovRTFParagraph unknown = Plain(0, 40);
  unknown.Item().AddRun(u"y", 0, 1, 0, 12, 0, 0, 0);
  // An index with no style behind it writes neither a style code nor any font format words.
  EXPECT_NE(unknown.WriteTo().find("\\sb0 \\expndtw0 y"), std::string::npos) << "an unknown style writes no format";
}

TEST_F(RTFParagraphTest, BookmarksOutsideTablesOnly) {
  TovRTFParagraph paragraph = Plain();
  paragraph.Item().AddBookmarkedRun(u"t", 0, 1, 0, 12, 0, 0, 0, u"mark{1}");
  // Bookmark names are escaped like text; in a table cell no bookmark words are written at all.
  EXPECT_NE(paragraph.WriteTo().find("{\\bkmkstart mark\\{1\\}}t{\\bkmkend mark\\{1\\}}"), std::string::npos);
  TovRTFParagraph cell = Plain(kParagraphInTable);
  cell.Item().AddBookmarkedRun(u"t", 0, 1, 0, 12, 0, 0, 0, u"mark");
  EXPECT_EQ(cell.WriteTo().find("bkmk"), std::string::npos);
}

}  // namespace
}  // namespace orv
