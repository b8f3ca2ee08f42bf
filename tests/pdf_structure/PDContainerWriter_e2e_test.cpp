// The serialisers on whole documents, judged by the readers: a page reached
// before its page tree keeps its change in an update, a reference to nothing
// is written null, and an outline chained longer than the stack could follow
// call by call is written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <pthread.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

#include "DocumentFixture.h"
#include "PDArray.h"
#include "PDBaseDoc.h"
#include "PDDictionary.h"
#include "PDDocument.h"
#include "PDInteger.h"
#include "PDPage.h"
#include "PDString.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WrittenFile.h"

using namespace orv;
namespace fs = std::filesystem;

namespace {

constexpr char kPageTexts[][16] = {"First page", "Second page"};

std::string Obj(int number, const std::string& body) {
  return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
}

// A portrait page (200 x 300) showing its text; its parent is given.
std::string TextPage(int number, int parent, int contents) {
  return Obj(number, "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /MediaBox [0 0 200 300] /Contents " +
                         std::to_string(contents) + " 0 R /Resources << /Font << /F1 20 0 R >> >> >>");
}

// Flate-compressed, as producers write contents: a writer copies such a
// stream unless it changed.
std::string Contents(int number, const char* text) {
  const std::string data = "BT /F1 14 Tf 20 250 Td (" + std::string(text) + ") Tj ET";
  std::string flate(compressBound(static_cast<uLong>(data.size())), '\0');
  uLongf size = static_cast<uLongf>(flate.size());
  compress(reinterpret_cast<Bytef*>(flate.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  flate.resize(size);
  return std::to_string(number) + " 0 obj\n<< /Filter /FlateDecode /Length " + std::to_string(flate.size()) +
         " >>\nstream\n" + flate + "\nendstream\nendobj\n";
}

std::string Font() { return Obj(20, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"); }

fs::path Save(const std::string& pdf, const std::string& name) {
  const fs::path file = orvtest::ScratchDir() / name;
  orvtest::WriteFile(file, pdf);
  return file;
}

void ExpectQpdfFindsNoFault(const fs::path& file) {
  const orvtest::RunResult check = orvtest::Run({"qpdf", "--check", file.string()}, true);
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
}

// The object text qpdf shows for page n of a file.
std::string QpdfPage(const fs::path& file, int n) {
  std::istringstream pages(orvtest::Run({"qpdf", "--show-pages", file.string()}).output);
  int page = 0;
  int number = 0;
  for (std::string line; std::getline(pages, line);) {
    if (std::sscanf(line.c_str(), "page %d: %d 0 R", &page, &number) == 2 && page == n) break;
  }
  return orvtest::Run({"qpdf", "--show-object=" + std::to_string(number), file.string()}).output;
}

// The object text qpdf shows for the object that holder's key refers to.
std::string QpdfReferenced(const fs::path& file, const std::string& holder, const std::string& key) {
  const size_t at = holder.find(key + " ");
  if (at == std::string::npos) return "no " + key + " in " + holder;
  const size_t number = at + key.size() + 1;
  return orvtest::Run({"qpdf", "--show-object=" + holder.substr(number, holder.find(' ', number) - number), file.string()})
      .output;
}

std::string QpdfCatalog(const fs::path& file) {
  return QpdfReferenced(file, orvtest::Run({"qpdf", "--show-object=trailer", file.string()}).output, "/Root");
}

class PDContainerWriterReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"qpdf", "pdfinfo", "pdftotext", "pdftoppm"}) {
      ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
    }
  }
};

struct TRouteCase {
  const char* what;
  std::string catalogEntries;  // before /Pages in key order
  std::string objects;         // the objects those entries lead to
  bool nestedTree;             // page 1 under an intermediate Pages node
};

// The rotation pdfinfo shows for each page.
std::vector<int> Rotations(const fs::path& file) {
  std::istringstream lines(orvtest::Run({"pdfinfo", "-f", "1", "-l", "99", file.string()}).output);
  std::vector<int> rotations;
  int page = 0;
  int rotation = 0;
  for (std::string line; std::getline(lines, line);) {
    if (std::sscanf(line.c_str(), "Page %d rot: %d", &page, &rotation) == 2) rotations.push_back(rotation);
  }
  return rotations;
}

// Width and height of the picture pdftoppm makes of page 1.
std::pair<int, int> DrawnSize(const fs::path& file) {
  const fs::path prefix = file.parent_path() / (file.stem().string() + "-drawn");
  orvtest::Run({"pdftoppm", "-r", "9", "-f", "1", "-l", "1", "-gray", file.string(), prefix.string()});
  std::istringstream header(orvtest::ReadFile(prefix.string() + "-1.pgm"));
  std::string magic;
  std::pair<int, int> size{0, 0};
  header >> magic >> size.first >> size.second;
  return size;
}

TEST_F(PDContainerWriterReaders, AnUpdateKeepsAChangeToAPageReachedBeforeItsPageTree) {
  const TRouteCase cases[] = {
      {"reached only through the page tree", "", "", false},
      {"an open action, as LibreOffice and Google Docs write", "/OpenAction [4 0 R /Fit] ", "", false},
      {"an open action, the page under an intermediate node", "/OpenAction [4 0 R /Fit] ", "", true},
      {"an outline item's destination, as pdfTeX writes", "/Outlines 10 0 R ",
       Obj(10, "<< /Type /Outlines /First 11 0 R /Last 11 0 R /Count 1 >>") +
           Obj(11, "<< /Title (One) /Parent 10 0 R /Dest [4 0 R /XYZ null null null] >>"),
       false},
      {"a form field's widget on the page", "/AcroForm << /Fields [12 0 R] >> ",
       Obj(12, "<< /FT /Tx /T (name) /Type /Annot /Subtype /Widget /Rect [10 10 90 30] /P 4 0 R >>"), false},
  };
  for (const TRouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tree =
        c.nestedTree ? Obj(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>") +
                           Obj(3, "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>") + TextPage(4, 3, 6)
                     : Obj(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>") + TextPage(4, 2, 6);
    const std::string original = docfix::PdfFromObjects(
        Obj(1, "<< /Type /Catalog " + c.catalogEntries + "/Pages 2 0 R >>") + tree + TextPage(5, 2, 7) +
        Contents(6, kPageTexts[0]) + Contents(7, kPageTexts[1]) + c.objects + Font());
    auto document = docfix::LoadDocument(original);
    document->GetPage(1)->GetDictionary()->SetValue("Rotate", std::make_unique<TovPDInteger>(90));
    const fs::path file = Save(docfix::WriteOnlyModified(*document, original), "update.pdf");

    ExpectQpdfFindsNoFault(file);
    EXPECT_EQ(Rotations(file), (std::vector<int>{90, 0}));
    const std::string text = orvtest::Run({"pdftotext", file.string(), "-"}).output;
    for (const char* pageText : kPageTexts) EXPECT_NE(text.find(pageText), std::string::npos) << text;
    const auto [width, height] = DrawnSize(file);
    EXPECT_GT(width, height) << "page 1 drawn turned";
  }
}

TEST_F(PDContainerWriterReaders, AReferenceToNothingIsWrittenNull) {
  // 8 is an object whose value is null, 9 and 12 are no object at all.
  const std::string original = docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R /Foo 12 0 R /Names [(a) 12 0 R (b) 8 0 R] >>") +
      Obj(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>") +
      Obj(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 6 0 R /Bar 9 0 R "
             "/Resources << /Font << /F1 20 0 R >> /Baz 8 0 R >> >>") +
      TextPage(5, 2, 7) + Contents(6, kPageTexts[0]) + Contents(7, kPageTexts[1]) + Obj(8, "null") + Font());
  auto document = docfix::LoadDocument(original);
  const fs::path file = Save(docfix::WriteWhole(*document), "whole.pdf");

  ExpectQpdfFindsNoFault(file);
  const std::string catalog = QpdfCatalog(file);
  EXPECT_EQ(catalog.find("/Foo"), std::string::npos) << "a key of null is no key\n" << catalog;
  EXPECT_NE(catalog.find("/Names [ (a) null (b) null ]"), std::string::npos) << catalog;
  const std::string page = QpdfPage(file, 1);
  EXPECT_EQ(page.find("/Bar"), std::string::npos) << page;
  EXPECT_EQ(page.find("/Baz"), std::string::npos) << page;
  const std::string text = orvtest::Run({"pdftotext", file.string(), "-"}).output;
  for (const char* pageText : kPageTexts) EXPECT_NE(text.find(pageText), std::string::npos) << text;
}

TEST_F(PDContainerWriterReaders, AnUpdateRewritesAReferenceToNothingThatANewObjectCouldTake) {
  // Page 2 is not changed, but the update numbers its objects from 21 on,
  // where page 2's /Foo would land on one of them.
  const std::string original = docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") + Obj(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>") +
      TextPage(4, 2, 6) +
      Obj(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 7 0 R /Foo 22 0 R "
             "/Resources << /Font << /F1 20 0 R >> >> >>") +
      Contents(6, kPageTexts[0]) + Contents(7, kPageTexts[1]) + Font());
  auto document = docfix::LoadDocument(original);
  document->GetPage(1)->GetDictionary()->SetValue("Rotate", std::make_unique<TovPDInteger>(90));
  const fs::path file = Save(docfix::WriteOnlyModified(*document, original), "update.pdf");

  ExpectQpdfFindsNoFault(file);
  const std::string page = QpdfPage(file, 2);
  EXPECT_EQ(page.find("/Foo"), std::string::npos) << page;
  EXPECT_EQ(Rotations(file), (std::vector<int>{90, 0}));
}

TEST_F(PDContainerWriterReaders, NamesAndNumbersAreWrittenAsTheyWereRead) {
  // Names escaped in every way and reals past 32 bits come back as qpdf reads
  // them in the original; integers past 32 bits are written as the nearest
  // limit, and an unsigned 32-bit word as its signed value. Whole reals past
  // 32 bits, one past 64, stay reals.
  const std::string original = docfix::PdfFromObjects(
      Obj(1, "<< /Type /Catalog /Pages 2 0 R /Names#20Read 5 0 R /Limits 6 0 R /Reals 7 0 R >>") +
      Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>") + TextPage(3, 2, 4) + Contents(4, kPageTexts[0]) +
      Obj(5, "<< /F#31 /F#31#E9#23#2F#20x /#82l#82r#20#96#BE 1234567890123.5 /Bare# -3000000000.25 >>") +
      Obj(6, "[99999999999 -99999999999 4294967292]") +
      Obj(7, "<< /BigR 123456789012345678901234567890.5 /Whole 3000000000.0 /Small 90.0 >>") + Font());
  auto document = docfix::LoadDocument(original);
  const fs::path file = Save(docfix::WriteWhole(*document), "whole.pdf");
  const fs::path source = file.parent_path() / "original.pdf";
  orvtest::WriteFile(source, original);

  ExpectQpdfFindsNoFault(file);
  const std::string catalog = QpdfCatalog(file);
  const std::string names = QpdfReferenced(file, catalog, "/Names#20Read");
  EXPECT_EQ(names, QpdfReferenced(source, QpdfCatalog(source), "/Names#20Read")) << catalog;
  EXPECT_NE(names.find("1234567890123.5"), std::string::npos) << names;
  EXPECT_EQ(QpdfReferenced(file, catalog, "/Limits"), "[ 2147483647 -2147483648 -4 ]\n");
  EXPECT_EQ(QpdfReferenced(file, catalog, "/Reals"),
            "<< /BigR 123456789012346000000000000000.0 /Small 90 /Whole 3000000000.0 >>\n");
  EXPECT_NE(orvtest::Run({"pdftotext", file.string(), "-"}).output.find(kPageTexts[0]), std::string::npos);
}

// One page and an outline of count items, each chained to the next by /Next.
std::string LongOutline(int count) {
  std::string objects = Obj(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R >>") +
                        Obj(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>") +
                        Obj(3, "<< /Type /Outlines /First 10 0 R /Last " + std::to_string(9 + count) +
                                   " 0 R /Count " + std::to_string(count) + " >>") +
                        TextPage(4, 2, 6) + Contents(6, kPageTexts[0]) + Font();
  for (int i = 1; i <= count; ++i) {
    const int number = 9 + i;
    std::string item = "<< /Title (Item " + std::to_string(i) + ") /Parent 3 0 R /Dest [4 0 R /Fit]";
    if (i > 1) item += " /Prev " + std::to_string(number - 1) + " 0 R";
    if (i < count) item += " /Next " + std::to_string(number + 1) + " 0 R";
    objects += Obj(number, item + " >>");
  }
  return docfix::PdfFromObjects(objects);
}

// Runs work on a thread whose stack holds stackBytes.
void RunOnStack(size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

TEST_F(PDContainerWriterReaders, AChainLongerThanTheStackCouldFollowIsWritten) {
  // A writer that followed each /Next with a call of its own would need
  // several megabytes of stack for this chain; the walk needs the same small
  // stack for any length (a million items were written so).
  constexpr int kItems = 20'000;
  constexpr size_t kStack = size_t{1} << 20;
  const std::string original = LongOutline(kItems);
  std::string written;
  RunOnStack(kStack, [&] {
    auto document = docfix::LoadDocument(original);
    written = docfix::WriteWhole(*document);
  });
  const fs::path file = Save(written, "long-outline.pdf");
  ExpectQpdfFindsNoFault(file);
  EXPECT_NE(orvtest::Run({"pdftotext", file.string(), "-"}).output.find(kPageTexts[0]), std::string::npos);

  // The chain read back to its end.
  auto document = docfix::LoadDocument(written);
  const auto* outlines = static_cast<TovPDDictionary*>(document->GetBaseDoc()->GetRoot()->GetValue("Outlines"));
  const TovPDBaseObject* last = nullptr;
  int count = 0;
  for (const TovPDBaseObject* item = outlines->GetValue("First"); item && item->IsDictionary();
       item = static_cast<const TovPDDictionary*>(item)->GetValue("Next")) {
    last = item;
    ++count;
  }
  EXPECT_EQ(count, kItems);
  ASSERT_NE(last, nullptr);
  const auto* title = static_cast<const TovPDString*>(static_cast<const TovPDDictionary*>(last)->GetValue("Title"));
  EXPECT_EQ(title->GetValue(), "Item " + std::to_string(kItems));
}

}  // namespace
