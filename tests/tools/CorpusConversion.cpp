#include "CorpusConversion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "EngineCommand.h"
#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

namespace {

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
// pages 50 s, 117 pages over 10 minutes); the document kept holds these
// pages only, after the whole file has converted.
const std::map<std::string, std::string> kKeptAsPageRange = {
    {"GeoTopo-komprimiert.pdf", "1-30"},
};

std::string Lookup(const std::map<std::string, std::string>& table, const fs::path& pdf,
                   const std::string& otherwise = "") {
  auto found = table.find(pdf.filename().string());
  return found == table.end() ? otherwise : found->second;
}

}  // namespace

std::vector<fs::path> ConvertCorpus(const fs::path& folder) {
  std::vector<fs::path> documents;
  for (const fs::path& pdf : CorpusFiles()) {
    const std::string name = pdf.filename().string();
    const std::string password = Lookup(kPasswords, pdf, kNoPassword);
    const fs::path out = folder / (pdf.stem().string() + ".doc");
    const RunResult result = RunEngine({pdf, out, password, "", "yes"});
    const std::string knownFailure = Lookup(kKnownFailures, pdf);
    if (!knownFailure.empty()) {
      if (result.exitCode != 0) {
        ExpectOneLineFailure(result, name + " (" + knownFailure + ")");
        EXPECT_FALSE(fs::exists(out)) << name;
      }
      continue;
    }
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_EQ(result.output, "") << name;
    EXPECT_GT(fs::exists(out) ? fs::file_size(out) : 0, 0u) << name;
    const std::string range = Lookup(kKeptAsPageRange, pdf);
    if (!range.empty()) {
      EXPECT_EQ(RunEngine({pdf, out, password, range, "yes"}).exitCode, 0) << name;
    }
    documents.push_back(out);
  }
  return documents;
}

}  // namespace orvtest
