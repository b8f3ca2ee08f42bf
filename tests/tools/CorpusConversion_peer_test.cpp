// LibreOffice opens the engine's conversion of every sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "CorpusConversion.h"
#include "LibreOffice.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The tool check comes first, so a machine without LibreOffice skips before converting. When the
// test runs, ConvertCorpus's EXPECTs also apply, so a sample that fails to convert fails this test
// too.
TEST(CorpusConversion, LibreOfficeOpensEveryResult) {
  if (!orvtest::HaveTool("soffice")) GTEST_SKIP() << "needs LibreOffice to open the results";
  if (orvtest::CorpusFiles().empty()) GTEST_SKIP() << "no sample files";
  const std::vector<fs::path> documents = orvtest::ConvertCorpus(orvtest::ScratchDir());
  // Each document is converted to UTF-8 text, and a missing text file is reported as a document
  // LibreOffice could not open.
  for (const fs::path& text : orvtest::ConvertWithOffice(documents, "txt:Text (encoded):UTF8"))
    EXPECT_TRUE(fs::exists(text)) << "LibreOffice could not open " << text.stem();
}

}  // namespace
