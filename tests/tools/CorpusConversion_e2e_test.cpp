// Every shared sample converts silently, and LibreOffice opens every result.
// The fidelity thresholds are checked on the files that reach them in
// QuenzorEngine_e2e_test.cpp.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "LibreOffice.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Samples that only open with a password.
const std::map<std::string, std::string> kPasswords = {
    {"libreoffice-writer-password.pdf", "openpassword"},
};

// Samples the engine cannot convert yet, and why; each must still fail
// cleanly. Remove an entry once the file converts.
const std::map<std::string, std::string> kKnownFailures = {
    {"unreadablemetadata.pdf", "its page tree is lost and the reader does not rebuild one"},
};

// Samples whose whole result LibreOffice takes too long to open for a test
// (its layout time grows faster than the page count: 30 pages 15 s, 60
// pages 50 s, 117 pages over 10 minutes); LibreOffice opens the conversion
// of these pages instead.
const std::map<std::string, std::string> kOpenedAsPageRange = {
    {"GeoTopo-komprimiert.pdf", "1-30"},
};

std::string Lookup(const std::map<std::string, std::string>& table, const fs::path& pdf,
                   const std::string& otherwise = "") {
  auto found = table.find(pdf.filename().string());
  return found == table.end() ? otherwise : found->second;
}

TEST(CorpusConversion, EverySampleConvertsSilentlyAndOpensInLibreOffice) {
  const fs::path scratch = orvtest::ScratchDir();
  const auto files = orvtest::CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no sample files";
  std::vector<fs::path> docs;
  for (const fs::path& pdf : files) {
    const std::string name = pdf.filename().string();
    const std::string password = Lookup(kPasswords, pdf, orvtest::kNoPassword);
    const fs::path out = scratch / "doc" / (pdf.stem().string() + ".doc");
    fs::create_directories(out.parent_path());
    const auto result = orvtest::RunEngine({pdf, out, password, "", "yes"});
    const std::string knownFailure = Lookup(kKnownFailures, pdf);
    if (!knownFailure.empty()) {
      if (result.exitCode != 0) {
        orvtest::ExpectOneLineFailure(result, name + " (" + knownFailure + ")");
        EXPECT_FALSE(fs::exists(out)) << name;
      }
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_EQ(result.output, "") << name;
    EXPECT_GT(fs::exists(out) ? fs::file_size(out) : 0, 0u) << name;
    const std::string range = Lookup(kOpenedAsPageRange, pdf);
    if (!range.empty()) {
      EXPECT_EQ(orvtest::RunEngine({pdf, out, password, range, "yes"}).exitCode, 0) << name;
    }
    docs.push_back(out);
  }
  if (!orvtest::HaveTool("soffice")) GTEST_SKIP() << "needs LibreOffice to open the results";
  const auto texts = orvtest::ConvertWithOffice(scratch, docs, "txt:Text (encoded):UTF8", scratch / "txt");
  for (const fs::path& text : texts) EXPECT_TRUE(fs::exists(text)) << "LibreOffice could not open " << text.stem();
}

}  // namespace
