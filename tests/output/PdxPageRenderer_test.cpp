/*
 * Checks how PagePixelSize turns a page dictionary's chosen box, rotation and resolution into
 * whole pixels, how it finds the box and rotation through Parent links, and that
 * TPdxContentPageRenderer refuses to draw with no page or past the pixel budget. Each check parses
 * a dictionary with TPDFStructure, casts it with PdxCast and compares both sides of the size.
 */
#include "PdxPageRenderer.h"

#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "PdxStructure.h"

namespace orv::pdx {
namespace {

// Sizes are points / 72 · dpi, rounded up: no box means US Letter's 612 by 792, so 816 by 1056 at
// 96 dpi, and A4's 595.28 gives 596 at 72. A quarter turn swaps the sides, while 45 counts as
// none. Overflow saturates at INT32_MAX. A box cut to nothing still gives one pixel.
TEST(PdxPageRenderer, PageSizeFollowsTheBoxRotationAndDpi) {
  struct Row {
    std::string page;
    TPDFPageBox box;
    double dpi;
    int width, height;
    const char* why;
  };
  const Row rows[] = {
      {"<< /Type /Page >>", TPDFPageBox::CropBox, 96, 816, 1056, "no box: US Letter"},
      {"<< /Type /Page >>", TPDFPageBox::CropBox, 100, 850, 1100, "no box at 100 DPI"},
      {"<< /MediaBox [0 0 595.28 841.89] >>", TPDFPageBox::CropBox, 72, 596, 842, "never rounded down"},
      {"<< /MediaBox [0 0 595.28 841.89] >>", TPDFPageBox::CropBox, 96, 794, 1123, "A4 at 96 DPI"},
      {"<< /MediaBox [0 0 200 100] >>", TPDFPageBox::TrimBox, 72, 200, 100, "a TrimBox falls back to the MediaBox"},
      {"<< /MediaBox [0 0 200 100] /CropBox [-50 -50 500 500] >>",
       TPDFPageBox::CropBox, 72, 200, 100, "the CropBox is cut"},
      {"<< /MediaBox [0 0 200 100] /CropBox [10 10 60 30] /ArtBox [0 0 20 20] >>",
       TPDFPageBox::ArtBox, 72, 20, 20, "ArtBox"},
      {"<< /MediaBox [0 0 200 100] /Rotate 90 >>", TPDFPageBox::CropBox, 72, 100, 200, "turned a quarter"},
      {"<< /MediaBox [0 0 200 100] /Rotate -90 >>", TPDFPageBox::CropBox, 72, 100, 200, "-90 is 270"},
      {"<< /MediaBox [0 0 200 100] /Rotate 45 >>", TPDFPageBox::CropBox, 72, 200, 100, "45 is 0"},
      {"<< /MediaBox [0 0 200 (x) 100] >>",
       TPDFPageBox::CropBox, 72, 816 * 3 / 4, 792, "a malformed box keeps the defaults"},
      {"<< /MediaBox [0 0 0 0] >>", TPDFPageBox::CropBox, 72, 612, 792, "a box without area is no box"},
      {"<< /MediaBox [0 0 800 600] /CropBox [0 0 0 0] >>", TPDFPageBox::CropBox, 72, 800, 600,
       "a CropBox without area falls back to the MediaBox"},
      {"<< /MediaBox [0 0 200 100] /CropBox [300 300 400 400] >>", TPDFPageBox::CropBox, 72, 1, 1,
       "a CropBox outside the MediaBox is one pixel"},
      {"<< /MediaBox [200 100 0 0] >>", TPDFPageBox::CropBox, 72, 200, 100, "corners in either order"},
      {"<< /MediaBox [0 0 99999999999999 99999999999999] >>",
       TPDFPageBox::CropBox, 72, INT32_MAX, INT32_MAX, "a huge box saturates"},
  };
  // An ASSERT inside the loop ends the whole test on the first row that does not parse as a
  // dictionary, not just that row.
  for (const Row& row : rows) {
    TPDFStructure structure;
    auto* page = PdxCast<TPDFDictionary>(structure.StringToObject(row.page));
    ASSERT_NE(page, nullptr) << row.why;
    const TPdxPageSize size = PagePixelSize(*page, row.box, row.dpi);
    EXPECT_EQ(size.Width, row.width) << row.why;
    EXPECT_EQ(size.Height, row.height) << row.why;
  }
}

TEST(PdxPageRenderer, BoxesAndRotationAreInheritedThroughParents) {
  TPDFStructure structure;
  auto* parent = PdxCast<TPDFDictionary>(structure.StringToObject("<< /MediaBox [0 0 300 200] /Rotate 270 >>"));
  auto* page = PdxCast<TPDFDictionary>(structure.StringToObject("<< /Type /Page >>"));
  page->SetValue("Parent", parent);
  // The two dictionaries now name each other as Parent, so the lookup must stop rather than follow
  // the cycle. The page still inherits the 300 by 200 MediaBox and Rotate 270, giving 200 by 300.
  parent->SetValue("Parent", page);  // a loop ends the walk
  const TPdxPageSize size = PagePixelSize(*page, TPDFPageBox::CropBox, 72);
  EXPECT_EQ(size.Width, 200);
  EXPECT_EQ(size.Height, 300);
}

// At 7200 dpi, 14400 points is 1,440,000 pixels a side, which is over the budget. A 72 by 36 point
// page at 10 dpi is 10 by 5 pixels.
TEST(PdxPageRenderer, TheContentRendererNeedsAPageWithinThePixelBudget) {
  TPdxContentPageRenderer renderer;
  EXPECT_THROW(renderer.DrawPage(), TException);
  TPDFStructure structure;
  renderer.Page = PdxCast<TPDFDictionary>(structure.StringToObject("<< /MediaBox [0 0 14400 14400] >>"));
  renderer.DPI = 7200;
  EXPECT_THROW(renderer.DrawPage(), TException) << "a page whose picture cannot be made";
  renderer.Page = PdxCast<TPDFDictionary>(structure.StringToObject("<< /MediaBox [0 0 72 36] >>"));
  renderer.DPI = 10;
  renderer.DrawPage();
  EXPECT_EQ(renderer.WorkBitmap.Width(), 10);
  EXPECT_EQ(renderer.WorkBitmap.Height(), 5);
  EXPECT_EQ(renderer.WorkBitmap.Pixel(3, 3), clWhite) << "a page without content is white";
}

}  // namespace
}  // namespace orv::pdx
