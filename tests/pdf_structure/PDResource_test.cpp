/*
 * Tests TovPDResource, which makes elements lazily through the content layer set on the document.
 * TCountingLayer stands in for that layer: it counts the elements it makes and records the pages
 * it renders. So the tests can check that each resource kind is built once and that nothing is
 * made without a layer. The layer must be set before the first lookup for any element to be made.
 */
#include "PDResource.h"

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "PDContentLayer.h"
#include "PDDocument.h"
#include "PDPage.h"

using namespace orv;

namespace {

// An element that remembers what it was made from.
class TMadeElement : public TovPDElement {
 public:
  // The base element gets only the source value; both of its other arguments are null.
  TMadeElement(TovPDBaseObject* value, std::string kind) : TovPDElement(value, nullptr, nullptr), kind(std::move(kind)) {}
  std::string kind;
};

// A content layer that makes an element of every entry except those named
// "Skip", and counts what it makes.
class TCountingLayer : public TovPDContentLayer {
 public:
  std::unique_ptr<TovPDElement> CreateFont(TovPDDocument*, TovPDResource*, TovPDBaseObject* value,
                                           const std::string& name) override {
    return Make(value, name, "font");
  }
  std::unique_ptr<TovPDElement> CreateXObject(TovPDDocument*, TovPDResource*, TovPDBaseObject* value,
                                              const std::string& name) override {
    return Make(value, name, "xobject");
  }
  std::unique_ptr<TovPDElement> CreateGState(TovPDDocument*, TovPDResource*, TovPDBaseObject* value,
                                             const std::string& name) override {
    return Make(value, name, "gstate");
  }
  std::unique_ptr<TovPDElement> CreateColorSpace(TovPDDocument*, TovPDResource*, TovPDBaseObject* value,
                                                 const std::string& name) override {
    return Make(value, name, "colorspace");
  }
  // Records only the page number; the device and all the sizes and flags are ignored.
  void RenderPage(TovPDPage& page, TovPDExportDevice*, int32_t, double, double, bool, bool, double, double, double,
                  double, bool) override {
    rendered.push_back(page.GetNumber());
  }

  int made = 0;
  std::vector<int32_t> rendered;

 private:
  // Returning null for "Skip" checks that resources leave such an entry out. made counts only the
  // elements that were actually returned.
  std::unique_ptr<TovPDElement> Make(TovPDBaseObject* value, const std::string& name, const char* kind) {
    if (name == "Skip") return nullptr;
    ++made;
    return std::make_unique<TMadeElement>(value, kind);
  }
};

// /Font has three entries: two real fonts and one named Skip. The other kinds have one entry each;
// GS1 is an inline empty dictionary and CS1 is a name rather than a reference.
const char* const kResources =
    "<< /Font << /F1 5 0 R /Skip 5 0 R /F2 5 0 R >> /XObject << /Im1 6 0 R >> /ExtGState << /GS1 << >> >> "
    "/ColorSpace << /CS1 /DeviceRGB >> >>";

// The resources sit on the page tree node, so page 1 (object 3) inherits them. Page 2 (object 4)
// has its own /Font holding only F9.
std::unique_ptr<TovPDDocument> Document() {
  return docfix::LoadDocument(docfix::PdfFromObjects(
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources " +
      std::string(kResources) +
      " >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 2 0 R /Resources << /Font << /F9 5 0 R >> >> >>\nendobj\n"
      "5 0 obj\n<< /Type /Font >>\nendobj\n"
      "6 0 obj\n<< /Type /XObject >>\nendobj\n"));
}

}  // namespace

TEST(PDResource, LookupsByCaseSensitiveNameMadeOncePerKind) {
  auto document = Document();
  TCountingLayer layer;
  document->SetContentLayer(&layer);
  TovPDResource& resources = *document->GetPage(1)->GetResources();
  // The first font lookup builds the whole /Font dictionary: F1 and F2 are made and Skip is
  // dropped, so made becomes 2.
  EXPECT_EQ(resources.GetFont<TMadeElement>("F1")->kind, "font");
  EXPECT_EQ(resources.GetFont<TMadeElement>("f1"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(resources.GetFont<TMadeElement>("Skip"), nullptr) << "an entry that gives no font is left out";
  EXPECT_EQ(resources.GetFontCount(), 2);
  EXPECT_EQ(layer.made, 2) << "the whole /Font dictionary once";
  EXPECT_EQ(resources.GetXObject<TMadeElement>("Im1")->kind, "xobject");
  EXPECT_EQ(resources.GetExtGState<TMadeElement>("GS1")->kind, "gstate");
  EXPECT_EQ(resources.GetColorSpace<TMadeElement>("CS1")->kind, "colorspace");
  // There is no /Pattern dictionary, so the lookup finds nothing and made is not changed.
  EXPECT_EQ(resources.GetPattern("P1"), nullptr);
  EXPECT_EQ(resources.GetFont<TMadeElement>("F1"), resources.GetFont<TMadeElement>("F1"));
  // 2 fonts plus one XObject, one graphics state and one colour space make 5. The repeated F1
  // lookups returned the same element and made nothing new.
  EXPECT_EQ(layer.made, 5);
}

TEST(PDResource, PagesShareInheritedResourcesAndMayBorrowFonts) {
  auto document = Document();
  TCountingLayer layer;
  document->SetContentLayer(&layer);
  TovPDResource* inherited = document->GetPage(1)->GetResources();
  TovPDResource* own = document->GetPage(2)->GetResources();
  ASSERT_NE(own, inherited);
  // Page 2's own /Font has only F9, so F1 is not found before the fonts are borrowed.
  EXPECT_EQ(own->GetFont<TMadeElement>("F1"), nullptr);
  own->UseFonts(inherited->GetFonts());
  EXPECT_NE(own->GetFont<TMadeElement>("F1"), nullptr) << "borrowed font list";
  // The borrowed list hands out the very element the inherited resources made, not a second one.
  EXPECT_EQ(own->GetFont<TMadeElement>("F1"), inherited->GetFont<TMadeElement>("F1"));
}

TEST(PDResource, WithoutAContentLayerNothingIsMadeOrRendered) {
  auto document = Document();
  EXPECT_EQ(document->GetPage(1)->GetResources()->GetFont<TMadeElement>("F1"), nullptr);
  EXPECT_EQ(document->GetPage(1)->GetResources()->GetFonts(), nullptr);
  // With no layer set this call must do nothing, so page 1 never shows up in rendered below.
  document->RenderPage(nullptr, 1, 96, 96, 0, false, false, false, true);
  TCountingLayer layer;
  document->SetContentLayer(&layer);
  document->RenderPage(nullptr, 2, 96, 96, 0, false, false, false, true);
  EXPECT_EQ(layer.rendered, std::vector<int32_t>{2});
}
