/*
 * Checks the section text that TovRTFSection writes for each kind of section. Page sections write
 * the page size and margins, column sections repeat the margins after each column, and plain
 * sections write only the section break words. Pixel values come out at 15 twips each, so 816
 * becomes 12240 and 96 becomes 1440.
 */
#include "ovRTFSection.h"

#include <gtest/gtest.h>

#include "ovRTFColumnBreak.h"

namespace orv {
namespace {

TEST(TovRTFSection, PageSectionWritesPageProperties) {
  TovRTFSection section(TovRTFSectionKind::Page);
  TovPageSettings page;
  page.SetPaperSize(TovPaperSize::Custom);
  page.SetWidth(816);
  page.SetHeight(1056);
  page.SetLeftMargin(96);
  page.SetRightMargin(96);
  page.SetTopMargin(96);
  page.SetBottomMargin(96);
  section.SetPageSettings(page);
  // With no orientation, bin or text flow set, the page words start right after \dntblnsbdb, and
  // the header and footer distances are written as 0.
  EXPECT_EQ(section.WriteTo(),
            "\r\n \\sectd{\\dntblnsbdb\\pgwsxn12240\\pghsxn15840\\marglsxn1440\\margrsxn1440\\margtsxn1440"
            "\\margbsxn1440\\headery0\\footery0\\sectdefaultcl\r\n\\sect\r\n}");
}

TEST(TovRTFSection, LandscapeAndBinWords) {
  TovRTFSection section(TovRTFSectionKind::Page);
  section.GetPageSettings().SetOrientation(TPrinterOrientation::poLandscape);
  section.GetPageSettings().SetBinNumber(2);
  std::string text = section.WriteTo();
  // Landscape puts \lndscpsxn inside the group ahead of \dntblnsbdb.
  EXPECT_NE(text.find(" \\sectd{\\lndscpsxn\\dntblnsbdb"), std::string::npos);
  // Bin 2 is written twice, as \binfsxn2 and then \binsxn2, just before the header distance.
  EXPECT_NE(text.find("\\binfsxn2\\binsxn2\\headery"), std::string::npos);
}

TEST(TovRTFSection, ColumnSectionRepeatsMarginsPerColumn) {
  std::vector<TovRTFColumn> columns = {{16, 320}, {0, 320}};
  TovRTFSection section(2, 40, columns);
  section.GetPageSettings().SetLeftMargin(48);
  section.GetPageSettings().SetRightMargin(32);
  EXPECT_EQ(section.ColumnCount(), 2);
  // Each column's gap and width convert separately (16 to 240, 320 to 4800). The section margins
  // (48 to 720, 32 to 480) follow every \colno, not just the first.
  EXPECT_EQ(section.WriteTo(),
            "\\sectd\\sbknone{\\cols2\\colno1\\colsr240\\colw4800\\marglsxn720\\margrsxn480"
            "\\colno2\\colsr0\\colw4800\\marglsxn720\\margrsxn480\\sect\r\n}");
}

// Settings of a page laid out as its columns read (the sheet turned a
// quarter anticlockwise) are written as the sheet has them, and each kind
// of section says again that its lines run down in columns.
TEST(TovRTFSection, PageInColumnsWritesTheSheetAndItsTextFlow) {
  TovPageSettings turned;
  turned.SetPaperSize(TovPaperSize::Custom);
  turned.SetWidth(1056);
  turned.SetHeight(816);
  turned.SetLeftMargin(16);
  turned.SetTopMargin(32);
  turned.SetRightMargin(48);
  turned.SetBottomMargin(64);
  turned.SetTextFlow(TovTextFlow::DownInColumns);
  TovRTFSection page(TovRTFSectionKind::Page);
  page.SetPageSettings(turned);
  // The turned margins land on the sheet: left 960 is the turned bottom 64, right 480 the top 32,
  // top 240 the left 16 and bottom 720 the right 48. Width and height swap the same way, giving
  // 12240 by 15840.
  EXPECT_EQ(page.WriteTo(),
            "\r\n \\sectd{\\stextflow1\\dntblnsbdb\\pgwsxn12240\\pghsxn15840\\marglsxn960\\margrsxn480"
            "\\margtsxn240\\margbsxn720\\headery0\\footery0\\sectdefaultcl\r\n\\sect\r\n}")
      << "the turned page's foot is the sheet's left edge, its top the sheet's right edge";
  std::vector<TovRTFColumn> columns = {{0, 320}};
  TovRTFSection inColumns(1, 40, columns);
  inColumns.SetPageSettings(turned);
  // The column section takes the same swapped side margins and writes \stextflow1 after \sbknone,
  // outside the group.
  EXPECT_EQ(inColumns.WriteTo(), "\\sectd\\sbknone\\stextflow1{\\cols1\\colno1\\colsr0\\colw4800\\marglsxn960"
                                 "\\margrsxn480\\sect\r\n}");
  TovRTFSection plain(TovRTFSectionKind::Plain);
  plain.SetPageSettings(turned);
  EXPECT_EQ(plain.WriteTo(), "\\sectd\\sbknone\\stextflow1\\cols1{\\sect\r\n}");
}

TEST(TovRTFSection, BandsOnlyWhenTheyHoldElements) {
  TovRTFSection section(TovRTFSectionKind::Plain);
  section.GetHeaderList();
  // Asking for the header list creates it but leaves it empty, so no header group is written.
  EXPECT_EQ(section.WriteTo(), "\\sectd\\sbknone\\cols1{\\sect\r\n}") << "an empty header list writes nothing";
  section.GetFooterList().push_back(std::make_unique<TovRTFColumnBreak>());
  section.GetBodyList().push_back(std::make_unique<TovRTFColumnBreak>());
  // The body's column break is written before the footer group, although the footer was filled
  // first.
  EXPECT_EQ(section.WriteTo(), "\\sectd\\sbknone\\cols1{\\column \r\n{\\footer\\column \r\n}\r\n\\sect\r\n}");
}

}  // namespace
}  // namespace orv
