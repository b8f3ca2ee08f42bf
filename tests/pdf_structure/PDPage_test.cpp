/*
 * Tests how TovPDPage reads its entries. The size comes from a normalised crop box, else the media
 * box, else US Letter. Resources and rotation are its own or the nearest ancestor's. Null or
 * unreadable entries fall back to what can be read. GetPageRect maps a pixel region to points for
 * each rotation. The page lists shown widget annotations with their field values, and
 * ReleaseCaches is checked too. OnePage builds every case from the same four objects: a catalog
 * whose AcroForm lists fields 10 and 11, a root node, an intermediate node and the page. The
 * caller's entries are spliced into each level and extra objects appended.
 */
#include "PDPage.h"

#include <gtest/gtest.h>

#include <string>

#include "DocumentFixture.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDRect.h"
#include "PDResource.h"

using namespace orv;

namespace {

// Builds the text of an indirect object numbered number, generation 0, around the given body.
std::string Obj(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// A document whose one page has the given entries under a Pages node with
// nodeEntries, the node under a root with rootEntries.
std::unique_ptr<TovPDDocument> OnePage(const std::string& pageEntries, const std::string& nodeEntries = "",
                                       const std::string& rootEntries = "", const std::string& extra = "") {
  // The page is object 4 under node 3, which sits under root 2. So "node" entries are the nearest
  // ancestor's and "root" entries the farther one's.
  return docfix::LoadDocument(docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 11 0 R] >> >>") +
      Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + rootEntries + " >>") +
      Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 " + nodeEntries + " >>") +
      Obj(4, "<< /Type /Page /Parent 3 0 R " + pageEntries + " >>") + extra));
}

// Width and height are cut to whole points, so results compare as text such as "612 x 792".
std::string SizeOf(TovPDPage& page) {
  double width = 0;
  double height = 0;
  page.GetPageSize(width, height);
  return std::to_string(static_cast<int>(width)) + " x " + std::to_string(static_cast<int>(height));
}

}  // namespace

// The crop box [100 100 50 50] normalises to [50 50 100 100], giving 50 × 50. [10 10 10 90] has
// zero width, so the media box serves. A media box with no area, or none anywhere, gives 612 ×
// 792.
TEST(PDPage, SizeComesFromNormalisedCropBoxElseMediaBox) {
  const struct {
    std::string page, node, root, size, why;
  } cases[] = {
      {"/MediaBox [0 0 612 792]", "", "", "612 x 792", "media box"},
      {"/MediaBox [612 792 0 0]", "", "", "612 x 792", "media box corners swapped: normalised"},
      {"/MediaBox [0 792 612 0]", "", "", "612 x 792", "media box written top-down: normalised"},
      {"/MediaBox [0 0 612 792] /CropBox [100 100 50 50]", "", "", "50 x 50", "crop box corners swapped: normalised"},
      {"/MediaBox [0 0 300 400] /CropBox [10 10 10 90]", "", "", "300 x 400", "crop box without area: media box"},
      {"/MediaBox [5 5 5 5]", "", "", "612 x 792", "media box without area: US Letter"},
      {"", "/MediaBox [0 0 300 400]", "/MediaBox [0 0 10 10]", "300 x 400", "the nearest ancestor's box"},
      {"", "", "/MediaBox [0 0 10 20] /CropBox [0 0 5 6]", "5 x 6", "inherited crop box"},
      {"/MediaBox [0 0 100 100]", "/CropBox [0 0 50 60]", "", "50 x 60", "crop box inherited, media box own"},
      {"", "", "", "612 x 792", "no box anywhere: US Letter"},
  };
  // Each case builds its own document, so no cached box carries over from one case to the next.
  for (const auto& c : cases) {
    auto document = OnePage(c.page, c.node, c.root);
    EXPECT_EQ(SizeOf(*document->GetPage(1)), c.size) << c.why;
  }
}

// Each level's /Resources holds one key naming that level, so the key found tells which dictionary
// the page got.
TEST(PDPage, ResourcesOwnElseTheNearestAncestors) {
  const struct {
    std::string page, node, root, from, why;
  } cases[] = {
      {"/Resources << /Page 1 >>", "/Resources << /Node 1 >>", "/Resources << /Root 1 >>", "Page", "own"},
      {"", "/Resources << /Node 1 >>", "/Resources << /Root 1 >>", "Node", "the nearest ancestor's"},
      {"", "", "/Resources << /Root 1 >>", "Root", "inherited through a node without any"},
  };
  for (const auto& c : cases) {
    auto document = OnePage(c.page, c.node, c.root);
    TovPDResource* resources = document->GetPage(1)->GetResources();
    ASSERT_NE(resources, nullptr) << c.why;
    // The key naming the level, Page, Node or Root, must be in the dictionary returned.
    auto* dictionary = static_cast<TovPDDictionary*>(resources->GetObject());
    EXPECT_NE(dictionary->GetValue(c.from), nullptr) << c.why;
  }
  // With no /Resources at any level, the page has no resources object at all.
  EXPECT_EQ(OnePage("")->GetPage(1)->GetResources(), nullptr) << "none anywhere";
}

// Angles are reduced into one turn, whether they are the page's own or an ancestor's. For example,
// 810 − 720 = 90, −450 + 720 = 270 and −630.0 + 720 = 90.
TEST(PDPage, RotationOwnElseInherited) {
  EXPECT_EQ(OnePage("", "/Rotate 90")->GetPage(1)->GetRotate(), 90);
  EXPECT_EQ(OnePage("", "", "/Rotate 270")->GetPage(1)->GetRotate(), 270);
  EXPECT_EQ(OnePage("/Rotate 180", "/Rotate 90")->GetPage(1)->GetRotate(), 180);
  EXPECT_EQ(OnePage("/Rotate 810")->GetPage(1)->GetRotate(), 90) << "beyond one turn: reduced";
  EXPECT_EQ(OnePage("/Rotate -450")->GetPage(1)->GetRotate(), 270) << "turned back beyond one turn: reduced";
  EXPECT_EQ(OnePage("", "/Rotate -630.0")->GetPage(1)->GetRotate(), 90) << "an ancestor's turns reduced alike";
  EXPECT_EQ(OnePage("/Rotate 90.0")->GetPage(1)->GetRotate(), 90) << "a whole angle written as a real";
  EXPECT_EQ(OnePage("")->GetPage(1)->GetRotate(), 0);
}

// Null is an absent entry; a box or an angle that cannot be read gives way
// to what can, so that no page is lost for them.
TEST(PDPage, NullOrUnreadableEntriesFallBack) {
  // The large whole real reduces to 280, because 10,000,000,000 − 27,777,777 × 360 = 280. An angle
  // that is not whole, or not a number, gives 0 and does not fall back to the ancestor's 180.
  const struct {
    std::string page, node, media, crop;
    int32_t rotate;
    std::string why;
  } cases[] = {
      {"/MediaBox null /CropBox null /Rotate null", "/MediaBox [0 0 200 100] /CropBox [0 0 50 60] /Rotate 90",
       "0 0 200 100", "0 0 50 60", 90, "null entries: the ancestor's"},
      {"/MediaBox 5 /CropBox [0 0 300 400]", "/MediaBox [0 0 200 100]", "0 0 300 400", "0 0 300 400", 0,
       "an unreadable media box: the page's crop box"},
      {"/MediaBox /Letter", "/MediaBox [0 0 200 100]", "0 0 200 100", "none", 0,
       "an unreadable media box without a crop box: the ancestor's"},
      {"/MediaBox /Letter", "", "none", "none", 0, "no box to be read: none (a Letter page)"},
      {"/MediaBox [0 0 200 100] /CropBox /Name", "/CropBox [0 0 50 60]", "0 0 200 100", "none", 0,
       "an unreadable crop box: the media box serves"},
      {"/Rotate 90.5", "/Rotate 180", "none", "none", 0, "an angle that is not whole: upright"},
      {"/Rotate (x)", "/Rotate 180", "none", "none", 0, "an angle that is not a number: upright"},
      {"/Rotate 10000000000.0", "", "none", "none", 280, "a whole real far beyond a turn: reduced"},
  };
  // Renders a box as whole-point left, bottom, right and top, or "none" when the page has no such
  // box.
  auto text = [](const TovPDRect* box) {
    if (!box) return std::string("none");
    std::string out;
    for (double v : {box->GetLeft(), box->GetBottom(), box->GetRight(), box->GetTop()})
      out += (out.empty() ? "" : " ") + std::to_string(static_cast<int>(v));
    return out;
  };
  // The media box, crop box and rotation are all checked on the same page for each case.
  for (const auto& c : cases) {
    auto document = OnePage(c.page, c.node);
    TovPDPage& page = *document->GetPage(1);
    EXPECT_EQ(text(page.GetMediaBox()), c.media) << c.why;
    EXPECT_EQ(text(page.GetCropBox()), c.crop) << c.why;
    EXPECT_EQ(page.GetRotate(), c.rotate) << c.why;
  }
}

// The crop box is 100 × 50 points at (10, 20) inside a 200 × 100 media box.
TEST(PDPage, PageRectangleForRotationsAndRegions) {
  auto document = OnePage("/MediaBox [0 0 200 100] /CropBox [10 20 110 70]");
  TovPDPage& page = *document->GetPage(1);
  auto rect = [&](int32_t rotation, bool useMediaBox, double x, double y, double w, double h, bool flip) {
    TovPDRect out;
    bool crop = false;
    // The two 144 values are the horizontal and vertical resolution that turn pixels into points.
    // A region of -1 values means no region, so the whole box is used.
    page.GetPageRect(rotation, useMediaBox, crop, out, x, y, w, h, flip, 144, 144);
    return std::to_string(static_cast<int>(out.GetLeft())) + " " + std::to_string(static_cast<int>(out.GetBottom())) +
           " " + std::to_string(static_cast<int>(out.GetRight())) + " " + std::to_string(static_cast<int>(out.GetTop()));
  };
  EXPECT_EQ(rect(0, false, -1, -1, -1, -1, false), "10 20 110 70") << "no region: the crop box";
  EXPECT_EQ(rect(0, true, -1, -1, -1, -1, false), "0 0 200 100") << "no region: the media box";
  auto topDown = OnePage("/MediaBox [0 792 612 0]");
  TovPDRect out;
  bool crop = false;
  // The media box [0 792 612 0] is top-down; asked for at 72 dpi, the rectangle still runs from
  // bottom 0 to top 792.
  topDown->GetPage(1)->GetPageRect(0, true, crop, out, -1, -1, -1, -1, true, 72, 72);
  EXPECT_EQ(std::to_string(static_cast<int>(out.GetBottom())) + " " + std::to_string(static_cast<int>(out.GetTop())),
            "0 792")
      << "a top-down media box renders from its lower-left corner";
  // A region of 20 x 40 pixels at (10, 20) is 10 x 20 points at (5, 10) at 144 dpi.
  EXPECT_EQ(rect(0, false, 10, 20, 20, 40, false), "15 30 25 50");
  // With flip, y counts down from the crop box's top: 70 − 10 = 60 at the top and 60 − 20 = 40 at
  // the bottom.
  EXPECT_EQ(rect(0, false, 10, 20, 20, 40, true), "15 40 25 60");
  // At 90° the extents swap. x runs from 110 − 10 − 20 = 80 to 100, and y from 20 + 5 = 25 to 35.
  EXPECT_EQ(rect(90, false, 10, 20, 20, 40, false), "80 25 100 35");
  // At 180° both offsets count from the far corner. x runs from 110 − 5 − 10 = 95 to 105, and y
  // from 70 − 10 − 20 = 40 to 60.
  EXPECT_EQ(rect(180, false, 10, 20, 20, 40, false), "95 40 105 60");
  // At 270° x runs from 10 + 10 = 20 to 40, and y from 70 − 5 − 10 = 55 to 65.
  EXPECT_EQ(rect(270, false, 10, 20, 20, 40, false), "20 55 40 65");
}

// Widget 5 has flag 4 and is a kid of field 10. Widgets 6 and 7 have flags 2 and 1. Object 11 is
// both a listed annotation and field 11, whose kids are widget 9 and object 11 itself.
TEST(PDPage, VisibleWidgetsAndTheirFieldValues) {
  const std::string extra =
      Obj(5, "<< /Type /Annot /Subtype /Widget /F 4 /Rect [0 0 10 10] >>") +
      Obj(6, "<< /Type /Annot /Subtype /Widget /F 2 >>") + Obj(7, "<< /Type /Annot /Subtype /Widget /F 1 >>") +
      Obj(8, "<< /Type /Annot /Subtype /Link >>") +
      Obj(9, "<< /Type /Annot /Subtype /Widget /Parent 11 0 R >>") + Obj(10, "<< /FT /Tx /V (typed) /Kids [5 0 R] >>") +
      Obj(11, "<< /FT /Btn /V /On /Kids [9 0 R 11 0 R] >>");
  auto document = OnePage("/Annots [5 0 R 6 0 R 7 0 R 8 0 R 11 0 R]", "", "", extra);
  TovPDPage& page = *document->GetPage(1);
  std::vector<std::string> drawn;
  // The callback gets each shown annotation and the value of the field it belongs to.
  page.ForEachShownAnnotation([&](TovPDDictionary& annotation, const std::string& value) {
    drawn.push_back(std::to_string(annotation.GetObjectNumber()) + "=" + value);
  });
  EXPECT_EQ(drawn, (std::vector<std::string>{"5=typed", "9=On"}))
      << "F 4 drawn with its field's value; hidden and invisible skipped; a field's kids drawn once";
  // GetFieldValue looks fields up by object number, and an unknown number gives the empty string.
  EXPECT_EQ(page.GetFieldValue(10), "typed");
  EXPECT_EQ(page.GetFieldValue(9), "On") << "a kid takes its parent's value";
  EXPECT_EQ(page.GetFieldValue(99), "");
}

// The page's media box is inherited from node 3, so the page starts out holding an inherited
// property.
TEST(PDPage, ReleaseCachesDropsBoxesAndInheritance) {
  auto document = OnePage("", "/MediaBox [0 0 300 400]");
  TovPDPage& page = *document->GetPage(1);
  ASSERT_TRUE(page.HasInheritedProperty());
  page.ReleaseCaches();
  EXPECT_FALSE(page.HasInheritedProperty());
  // After ReleaseCaches, the inherited media box is gone and GetMediaBox does not compute it
  // again.
  EXPECT_EQ(page.GetMediaBox(), nullptr);
}
