// Every sample file written through the engine's objects after two changes
// (page 1 turned a quarter further, a new title): as a whole new file, and as
// an update appended to the file with only what changed. poppler's tools read
// the change back, and the pages and text that qpdf's rotation of the sample
// gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DocumentFixture.h"
#include "PDBaseDoc.h"
#include "PDCatalog.h"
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

constexpr std::string_view kTitle = "Changed by the writer";

// The password of the sample that needs one; empty for the others.
std::string PasswordFor(const fs::path& file) {
  return file.filename() == "libreoffice-writer-password.pdf" ? "openpassword" : "";
}

// What pdfinfo shows of a file.
struct TInfo {
  std::string pages;
  std::string title;
  std::string firstRotation;
};

// The text after "label:" on the line that starts with it, trimmed.
std::string Field(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(label, 0) != 0) continue;
    const size_t start = line.find_first_not_of(' ', label.size());
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return "(none)";
}

// A file without pages has no page 1 to show: its rotation is "(none)".
TInfo PeerInfo(const fs::path& file, const std::string& password) {
  const std::string document = orvtest::Run({"pdfinfo", "-upw", password, file.string()}).output;
  const std::string first = orvtest::Run({"pdfinfo", "-upw", password, "-f", "1", "-l", "1", file.string()}).output;
  return {Field(document, "Pages:"), Field(document, "Title:"), Field(first, "Page    1 rot:")};
}

std::string PeerText(const fs::path& file, const std::string& password) {
  return orvtest::Run({"pdftotext", "-upw", password, file.string(), "-"}).output;
}

// What readers should see of the sample with page 1 turned a quarter
// further: qpdf's rotation of it.
struct TExpected {
  TInfo info;
  std::string text;
};

TExpected ExpectedAfterTurn(const fs::path& file, const std::string& password) {
  const fs::path rotated = orvtest::ScratchDir() / ("qpdf-" + file.filename().string());
  orvtest::Run({"qpdf", "--password=" + password, "--decrypt", "--rotate=+90:1", file.string(), rotated.string()});
  return {PeerInfo(rotated, ""), PeerText(rotated, "")};
}

enum class TWriting { Whole, OnlyModified };

// The sample loaded, changed and written. A sample whose page tree is lost
// (pdfinfo counts its pages from the linearization dictionary) has no page
// to turn.
std::string ChangeAndWrite(const std::string& bytes, const std::string& password, TWriting writing) {
  auto document = docfix::LoadDocument(bytes, password);
  if (TovPDPage* page = document->GetPage(1)) {
    const int32_t rotation = (((page->GetRotate() + 90) % 360) + 360) % 360;
    page->GetDictionary()->SetValue("Rotate", std::make_unique<TovPDInteger>(rotation));
  }
  document->GetBaseDoc()->GetInfo()->SetValue("Title", std::make_unique<TovPDString>(std::string(kTitle), false));
  if (writing == TWriting::OnlyModified) return docfix::WriteOnlyModified(*document, bytes);
  document->GetCatalog()->Update();  // as a whole write does: one flat page tree
  return docfix::WriteWhole(*document);
}

class WrittenCorpus : public ::testing::TestWithParam<fs::path> {
 protected:
  void SetUp() override {
    for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"}) ASSERT_TRUE(orvtest::HaveTool(tool)) << tool;
  }
};

// pdfinfo reads nothing of a file without pages, so the engine reads the
// written file back.
void ExpectEngineReadsWithoutPages(const std::string& pdf, const std::string& password) {
  auto document = docfix::LoadDocument(pdf, password);
  EXPECT_EQ(document->GetPageCount(), 0);
  const TovPDBaseObject* title = document->GetBaseDoc()->GetInfo()->GetValue("Title");
  ASSERT_TRUE(title && title->IsString());
  EXPECT_EQ(static_cast<const TovPDString*>(title)->GetValue(), kTitle);
}

TEST_P(WrittenCorpus, ReadsBackWithTheChangesAndTheSamePagesAndText) {
  const fs::path& file = GetParam();
  const std::string password = PasswordFor(file);
  const std::string bytes = orvtest::ReadFile(file);
  const TExpected expected = ExpectedAfterTurn(file, password);
  for (TWriting writing : {TWriting::Whole, TWriting::OnlyModified}) {
    const bool whole = writing == TWriting::Whole;
    SCOPED_TRACE(whole ? "whole" : "only modified");
    const std::string pdf = ChangeAndWrite(bytes, password, writing);
    if (expected.info.pages == "(none)") {
      // A sample whose page tree is lost: pdfinfo counts its pages from the
      // linearization dictionary, which qpdf's rewrite drops as ours do.
      ExpectEngineReadsWithoutPages(pdf, password);
      continue;
    }
    const fs::path written = orvtest::ScratchDir() / ((whole ? "whole-" : "update-") + file.filename().string());
    orvtest::WriteFile(written, pdf);
    const TInfo info = PeerInfo(written, password);
    EXPECT_EQ(info.pages, expected.info.pages);
    EXPECT_EQ(info.title, kTitle);
    EXPECT_EQ(info.firstRotation, expected.info.firstRotation);
    EXPECT_EQ(PeerText(written, password), expected.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, WrittenCorpus, ::testing::ValuesIn(orvtest::CorpusFiles()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
