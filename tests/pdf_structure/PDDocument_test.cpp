/*
 * Tests loading whole PDF documents built from object text by docfix helpers or from
 * orvtest::MakeSimplePdf. The tests cover the header's version digit, which failures surface as
 * EPDFProcessor messages, reloading and closing, and the information dictionary that loading
 * creates or updates. LoadError turns a load into its error message so that table rows can compare
 * messages.
 */
#include "PDDocument.h"

#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "ObjectTestSupport.h"
#include "PDBaseDoc.h"
#include "PDBaseExceptions.h"
#include "PDDictionary.h"
#include "PDDocInfo.h"
#include "PDPage.h"
#include "PDRect.h"
#include "PdfFixture.h"
#include "Streams.h"
#include "TestPaths.h"

using namespace orv;

namespace {

// Catalog 1, a page tree 2 with kids 3 and 4 whose MediaBox widths are 100 and 200, and object 5,
// which the trailer does not reference unless a test adds /Info 5 0 R.
std::string TwoPages() {
  return docfix::PdfFromObjects(
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>\nendobj\n"
      "4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>\nendobj\n"
      "5 0 obj\n<< /Producer (someone) >>\nendobj\n");
}

// Returns the exception message, or loaded when no EPDFProcessor is thrown.
std::string LoadError(const std::string& bytes) {
  try {
    docfix::LoadDocument(bytes);
  } catch (const EPDFProcessor& e) {
    return e.what();
  }
  return "loaded";
}

}  // namespace

TEST(PDDocument, VersionDigitFromTheHeader) {
  // Drops the first 9 characters, the %PDF-1.x header and its newline, so that each case can put
  // its own header in front.
  const std::string body = orvtest::MakeSimplePdf("q Q").substr(9);
  const struct {
    std::string header;
    int version;
  } cases[] = {{"%PDF-1.7\n", 7}, {"%PDF-1.4\n", 4}, {"%PDF-1.0\n", 0}, {"%PDF-1.9\n", 0}};
  for (const auto& c : cases) {
    auto document = docfix::LoadDocument(c.header + body);
    EXPECT_EQ(document->GetVersion(), c.version) << c.header;
  }
}

TEST(PDDocument, StructuralFailuresPassUnchanged) {
  const struct {
    std::string catalog;
    std::string expected;
  } cases[] = {
      {"<< /Type /Catalog /Pages 2 0 R >>", "loaded"},
      {"<< /Type /Catalog >>", "No Page Entry in Catalog"},
      {"[1 2 3]", "Catalog not found"},
  };
  for (const auto& c : cases) {
    const std::string pdf = docfix::PdfFromObjects("1 0 obj\n" + c.catalog +
                                                   "\nendobj\n2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n");
    EXPECT_EQ(LoadError(pdf), c.expected) << c.catalog;
  }
  // No /Root, and no catalog for a scan to find.
  std::string noRoot = orvtest::MakeSimplePdf("q Q");
  // Both the trailer's Root key and the Catalog type are broken, so neither the trailer nor a scan
  // can find the catalog. The lengths 11 and 14 are those of the replaced texts.
  noRoot.replace(noRoot.find("/Root 1 0 R"), 11, "/Rooo 1 0 R");
  noRoot.replace(noRoot.find("/Type /Catalog"), 14, "/Type /Katalog");
  EXPECT_EQ(LoadError(noRoot), "Catalog not found");
  TovPDDocument document;
  EXPECT_THROW(document.LoadFromFile("/nonexistent/file.pdf"), PDBaseExceptions::ExFileNotFound);
}

TEST(PDDocument, LoadingAgainReplacesEverything) {
  const auto scratch = orvtest::ScratchDir();
  orvtest::WriteFile(scratch / "two.pdf", TwoPages());
  orvtest::WriteFile(scratch / "one.pdf", orvtest::MakeSimplePdf("q Q"));
  TovPDDocument document;
  document.LoadFromFile((scratch / "two.pdf").string());
  ASSERT_EQ(document.GetPageCount(), 2);
  // A second load of the same file must replace the first state rather than add to it, so page 2
  // still has its width of 200.
  document.LoadFromFile((scratch / "two.pdf").string());  // as a password retry does
  EXPECT_EQ(document.GetPage(2)->GetMediaBox()->GetRight(), 200);
  document.Close();
  EXPECT_EQ(document.GetPageCount(), 0);
  document.LoadFromFile((scratch / "one.pdf").string());
  EXPECT_EQ(document.GetPageCount(), 1);
  // 612 is the MediaBox width of the one-page document from MakeSimplePdf, which shows the pages
  // of the earlier file are gone.
  EXPECT_EQ(document.GetPage(1)->GetMediaBox()->GetRight(), 612);
  EXPECT_EQ(document.GetFileName(), (scratch / "one.pdf").string());
}

TEST(PDDocument, InformationDictionaryCarriesTheEngine) {
  auto withoutInfo = docfix::LoadDocument(orvtest::MakeSimplePdf("q Q"));
  TovPDDictionary* made = withoutInfo->GetDocInfo()->GetInfo();
  ASSERT_NE(made, nullptr);
  // The created dictionary takes the document's last object number, placing it above all the
  // loaded objects.
  EXPECT_EQ(made->GetObjectNumber(), withoutInfo->GetLastObjectNumber()) << "numbered above the others";
  EXPECT_GT(made->GetObjectNumber(), 4);
  EXPECT_EQ(objtest::Show(made->GetValue("Producer")), std::string("(") + TovPDBaseDoc::kProducer + ")");
  // The trailer's Info entry resolves to this same dictionary object, not a copy.
  EXPECT_EQ(withoutInfo->GetBaseDoc()->GetTrailer()->GetValue("Info"), made) << "reachable from the trailer";

  std::string pdf = TwoPages();
  // Pointing Info at object 5 makes loading reuse that number and overwrite its Producer of
  // someone with the engine's value.
  pdf.replace(pdf.find("/Root 1 0 R"), 11, "/Root 1 0 R /Info 5 0 R");
  auto withInfo = docfix::LoadDocument(pdf);
  EXPECT_EQ(withInfo->GetDocInfo()->GetInfo()->GetObjectNumber(), 5);
  EXPECT_EQ(objtest::Show(withInfo->GetDocInfo()->GetInfo()->GetValue("Producer")),
            std::string("(") + TovPDBaseDoc::kProducer + ")");
}
