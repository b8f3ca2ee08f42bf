// The batch's documents read back by LibreOffice.
#include "ConversionProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ConversionHostRecorder.h"
#include "LibreOffice.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;

TEST(ConversionProcessWithEngine, CheckedCorpusRowsBecomeDocumentsLibreOfficeOpens) {
  // The check needs LibreOffice's soffice program and is skipped without it.
  if (!HaveTool("soffice")) GTEST_SKIP() << "needs LibreOffice";
  const fs::path out = ScratchDir();
  struct Case {
    const char* file;
    const char* password;
    const char* text;  // a phrase LibreOffice must read from the document
  };
  const Case cases[] = {
      {"pdflatex-4-pages.pdf", "", "without a meaning"},
      {"crazyones-pdfa.pdf", "", "The Crazy Ones"},
      {"libreoffice-writer-password.pdf", "openpassword", "Lorem ipsum"},
  };
  std::vector<orv::TConversionRow> rows;
  // Each row's index is its position, so statuses and outputs can be matched back to the cases by
  // number.
  for (const auto& c : cases) rows.push_back(Row(static_cast<int>(rows.size()), CorpusDir() / c.file, c.password));
  // The sample goes last, outside the cases, and is checked on its own after the loop.
  rows.push_back(Row(static_cast<int>(rows.size()), SourceDir() / "samples" / "sample.pdf"));
  orv::TConversionOptions options;
  options.programFolder = ToolsDir().string();
  options.outputFolder = out.string();
  TConversionHostRecorder host;
  RunBatch(host, rows, options);

  std::vector<fs::path> documents;
  for (const auto& row : rows) documents.push_back(out / (fs::path(row.path).stem().string() + ".doc"));
  // LibreOffice turns each document into UTF-8 text. The results are matched to documents by
  // position, hence the size check.
  const std::vector<fs::path> texts = ConvertWithOffice(documents, "txt:Text (encoded):UTF8");
  ASSERT_EQ(texts.size(), documents.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A case with a password ends in 5; a case without one ends in 4.
    EXPECT_EQ(host.status[static_cast<int>(i)], cases[i].password[0] ? 5 : 4) << cases[i].file;
    // A failure shows the first 300 characters that LibreOffice read.
    EXPECT_NE(ReadFile(texts[i]).find(cases[i].text), std::string::npos) << cases[i].file << ": LibreOffice read "
                                                                          << ReadFile(texts[i]).substr(0, 300);
  }
  EXPECT_NE(ReadFile(texts.back()).find("Quarterly field report"), std::string::npos);
}

}  // namespace
}  // namespace orvtest
