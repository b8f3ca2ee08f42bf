/*
 * Checks that the area writes the document's own page settings first and each section's after
 * them. A Page section takes the Letter settings handed to it, and a Plain section keeps its
 * default size.
 */
#include "ovRTFDocArea.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TovRTFDocArea, DocumentPageThenEachSectionsPaperSize) {
  TovRTFDocArea area;
  TovPageSettings page;
  page.SetPaperSize(TovPaperSize::Letter);
  page.SetHeaderHeight(2);
  area.SetPageSettings(page);
  area.AddSection(TovRTFSectionKind::Page).SetPageSettings(page);
  area.AddSection(TovRTFSectionKind::Plain);
  EXPECT_EQ(area.SectionCount(), 2);
  std::string text = area.WriteTo();
  // Searching back from position 0 only tests for a prefix, so the text must begin with the page
  // header. A header height of 2 comes out as \headery30, fifteen times the value set.
  EXPECT_EQ(text.rfind("\r\n\\paperw12240\\paperh15840\\margl0\\margr0\\margt0\\margb0\\headery30\\footery0"
                       "\\nouicompat\\lnbrkrule\\paperw12240\\paperh15840\r\n \\sectd{",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("}\\paperw11905\\paperh16838\\sectd\\sbknone\\cols1{"), std::string::npos)
      << "a plain section keeps its A4 default";
}

}  // namespace
}  // namespace orv
