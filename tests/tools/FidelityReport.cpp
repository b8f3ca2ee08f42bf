#include "FidelityReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Subprocess.h"
#include "TestPaths.h"

namespace orvtest {

namespace fs = std::filesystem;

namespace {

// Rows read "<name>.pdf recall R order O flow F tables T (...)"; the
// closing "mean" row and anything else are skipped.
void ParseRow(const std::string& line, std::map<std::string, FidelityRow>& rows) {
  std::istringstream in(line);
  std::string name, recallWord, orderWord, flowWord, tablesWord;
  FidelityRow row;
  if (!(in >> name >> recallWord >> row.recall >> orderWord >> row.order >> flowWord >> row.flow >> tablesWord >>
        row.tables))
    return;
  if (name != "mean" && recallWord == "recall" && orderWord == "order" && flowWord == "flow" && tablesWord == "tables")
    rows[name] = row;
}

}  // namespace

// CI clones the repository next to the shared folder, as here.
fs::path FidelityScript() { return SourceDir() / ".." / "shared" / "tools" / "fidelity.py"; }

bool CanMeasureFidelity() {
  return fs::exists(FidelityScript()) && HaveTool("soffice") && HaveTool("pdftotext") && HaveTool("python3");
}

std::map<std::string, FidelityRow> MeasureFidelity(const std::vector<std::pair<fs::path, fs::path>>& pairs,
                                                   const fs::path& scratch) {
  // The script starts soffice itself; HOME moves its profile out of the way.
  const fs::path home = scratch / "fidelity-home";
  fs::create_directories(home);
  std::vector<std::string> argv{"env", "HOME=" + home.string(), "python3", FidelityScript().string()};
  for (const auto& [pdf, doc] : pairs) {
    argv.push_back(pdf.string());
    argv.push_back(doc.string());
  }
  std::istringstream lines(Run(argv, false, {}, std::chrono::minutes(30)).output);
  std::map<std::string, FidelityRow> rows;
  for (std::string line; std::getline(lines, line);) ParseRow(line, rows);
  return rows;
}

void ExpectFaithful(const std::string& name, const FidelityRow& row) {
  EXPECT_GE(row.recall, kMinRecall) << name;
  EXPECT_GE(row.order, kMinOrder) << name;
  EXPECT_GE(row.flow, kMinFlow) << name;
}

}  // namespace orvtest
