/*
 * Tests how the page tree is walked to list a document's pages. The tests cover document order
 * through nested nodes, /Count values that disagree with the kids, duplicate kids, cycles, nodes
 * with no usable /Kids, kids of other types and the depth limit. They also cover page numbers
 * outside the list and how Update flattens the tree before writing. Pages are told apart by their
 * media-box width, which Widths reads back in page order.
 */
#include "PDPageTree.h"

#include <gtest/gtest.h>

#include <string>

#include "DocumentFixture.h"
#include "Exception.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDCatalog.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDPage.h"
#include "PDRect.h"

using namespace orv;

namespace {

// Builds the text of an indirect object numbered number, generation 0, around the given body.
std::string Obj(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// A page whose media box is width points wide, so tests can tell pages apart.
std::string Page(int number, int parent, int width) {
  // The width passed in becomes the media box's right edge, which Widths reads back.
  return Obj(number, "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 " +
                         std::to_string(width) + " 100] >>");
}

std::vector<double> Widths(TovPDDocument& document) {
  std::vector<double> widths;
  // Pages are numbered from 1, and the widths are listed in page-number order.
  for (int32_t i = 1; i <= document.GetPageCount(); ++i) widths.push_back(document.GetPage(i)->GetMediaBox()->GetRight());
  return widths;
}

}  // namespace

// Node 3 holds three pages and node 4 two, so the widths must run 100 to 500. Each page's number
// must equal its position.
TEST(PDPageTree, TwoLevelTreeListsPagesInDocumentOrder) {
  const std::string objects = Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") +
                              Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>") +
                              Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 6 0 R 7 0 R] /Count 3 >>") +
                              Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [8 0 R 9 0 R] /Count 2 >>") +
                              Page(5, 3, 100) + Page(6, 3, 200) + Page(7, 3, 300) + Page(8, 4, 400) + Page(9, 4, 500);
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(objects));
  EXPECT_EQ(Widths(*document), (std::vector<double>{100, 200, 300, 400, 500}));
  // GetNumber must match the index used in GetPage, from 1 to 5.
  for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(document->GetPage(i)->GetNumber(), i);
}

TEST(PDPageTree, PageCountFollowsWhatTheWalkFinds) {
  const std::string catalog = Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  const std::string twoPages = Page(3, 2, 100) + Page(4, 2, 200);
  // One tree shape, the reason it is there, and the page widths the walk should find in order.
  struct Case {
    std::string why;
    std::string objects;
    std::vector<double> widths;
  } cases[] = {
      {"a page listed twice is a page each time",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 3 0 R] /Count 3 >>") + twoPages, {100, 200, 100}},
      {"a kid naming the root ends the cycle",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] /Count 2 >>") + twoPages +
           Obj(5, "<< /Type /Pages /Kids [2 0 R 5 0 R] /Count 0 >>"),
       {100, 200}},
      {"/Count larger than the pages there: the pages there",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 5 >>") + twoPages, {100, 200}},
      {"/Count smaller: pages beyond it are not handed out",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 1 >>") + twoPages, {100}},
      {"no /Count: the pages found", Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] >>") + twoPages, {100, 200}},
      {"a node without /Kids is passed over; the pages after it stay",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R] /Count 2 >>") + twoPages +
           Obj(5, "<< /Type /Pages /Count 0 >>"),
       {100, 200}},
      {"a first node whose /Kids is null is passed over",
       Obj(2, "<< /Type /Pages /Kids [5 0 R 3 0 R 4 0 R] /Count 2 >>") + twoPages +
           Obj(5, "<< /Type /Pages /Kids null /Count 0 >>"),
       {100, 200}},
      {"kids of other types are ignored",
       Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R 4 0 R 7] /Count 2 >>") + twoPages + Obj(5, "<< /Type /Annot >>"),
       {100, 200}},
  };
  // Every shape shares the catalog from object 1; only the Pages objects and pages change.
  for (const Case& c : cases) {
    auto document = docfix::LoadDocument(docfix::PdfFromObjects(catalog + c.objects));
    EXPECT_EQ(Widths(*document), c.widths) << c.why;
  }
}

// A chain of Pages nodes five levels deeper than limits::kMaxPageTreeDepth, with one page at the
// bottom. The walk stops at the limit, so it never reaches the page and the count is 0.
TEST(PDPageTree, TreeDeeperThanTheLimitStopsThere) {
  const int levels = limits::kMaxPageTreeDepth + 5;
  std::string objects = Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  for (int i = 0; i < levels; ++i) {
    // Node 2 + i has node 3 + i as its only kid, so the last node, 1 + levels, holds the page at
    // object 2 + levels.
    objects += Obj(2 + i, "<< /Type /Pages /Kids [" + std::to_string(3 + i) + " 0 R] >>");
  }
  objects += Page(2 + levels, 1 + levels, 100);
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(objects));
  EXPECT_EQ(document->GetPageCount(), 0);
}

// With a single page, -1 and 2 return null, but page 0 throws. Its message shows index -1, which
// is the page number less one.
TEST(PDPageTree, PageNumbersOutsideTheList) {
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") + Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>") +
      Page(3, 2, 100)));
  EXPECT_EQ(document->GetPage(-1), nullptr);
  EXPECT_EQ(document->GetPage(2), nullptr);
  try {
    document->GetPage(0);
    FAIL() << "page 0";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
  }
}

// Node 3 holds page 5 and the root holds page 4 after it, so document order is page 5, then page
// 4.
TEST(PDPageTree, UpdateFlattensTheTree) {
  auto document = docfix::LoadDocument(docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") + Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>") +
      Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 >>") + Page(4, 2, 100) + Page(5, 3, 200)));
  ASSERT_EQ(document->GetPageCount(), 2);
  // Update rewrites the root's /Kids so that every page sits directly under it.
  document->GetCatalog()->Update();
  auto* root = static_cast<TovPDDictionary*>(document->GetCatalog()->GetPageTree()->GetObject());
  auto* kids = static_cast<TovPDArray*>(root->GetValue("Kids"));
  ASSERT_EQ(kids->GetCount(), 2);
  // The raw items are references. Their object numbers show the pages in document order, with no
  // intermediate node left.
  EXPECT_EQ(kids->GetRawItem(0)->GetObjectNumber(), 5) << "document order, one level";
  EXPECT_EQ(kids->GetRawItem(1)->GetObjectNumber(), 4);
  // Resolving the first kid gives the same object as page 1.
  EXPECT_EQ(static_cast<TovPDArray*>(root->GetValue("Kids"))->GetItem(0),
            document->GetPage(1)->GetObject());
  // The page's /Parent now refers to the root, object 2, not to node 3.
  auto* parent = document->GetPage(1)->GetDictionary()->GetRawValue("Parent");
  EXPECT_EQ(parent->GetObjectNumber(), 2);
}
