// Documents LibreOffice makes from the sources in tests/documents (headings,
// justified text, two columns, lists, a table, pictures, accented text): the
// engine's conversion of each PDF must bring its words back in order, as body
// text, with the table as a table and the pictures as pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "FidelityReport.h"
#include "LibreOffice.h"
#include "RtfInspect.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The source table of table.fodt, row by row.
const std::vector<std::vector<std::string>> kSourceTable = {
    {"Harbour", "Vessel", "Departure"},
    {"Kirkwall", "Guillemot", "Morning"},
    {"Stromness", "Cormorant", "Noon"},
    {"Lerwick", "Kittiwake", "Evening"},
};
constexpr int kSourcePictures = 2;  // in pictures.fodt

// Documents whose measured fidelity is short of a threshold, and why; their
// numbers are printed, not checked. Remove an entry once it passes.
const std::map<std::string, std::string> kBelowThresholds = {
    // The engine writes the numbered list as a Word list; the measure reads
    // the text of the ODT LibreOffice makes, where list numbers are not text.
    {"lists.pdf", "list numbers become automatic numbering the measure does not count"},
};

// LibreOffice makes the PDFs once for the whole suite.
class LibreOfficeDocuments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!orvtest::HaveTool("soffice") || !orvtest::HaveTool("pdftotext")) return;
    // Outside any test, ScratchDir hands out the process's shared folder.
    folder_ = orvtest::ScratchDir();
    pdfs_ = orvtest::ConvertWithOffice(folder_, orvtest::OfficeDocumentSources(), "pdf", folder_ / "pdf");
  }
  void SetUp() override {
    if (pdfs_.empty()) GTEST_SKIP() << "needs LibreOffice and pdftotext";
    for (const fs::path& pdf : pdfs_) ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice made no " << pdf;
  }

  static fs::path Pdf(const std::string& stem) { return folder_ / "pdf" / (stem + ".pdf"); }

  // Converts into the test's scratch folder; the run must be silent.
  static fs::path Convert(const fs::path& pdf, const fs::path& scratch, const std::string& images = "yes") {
    const fs::path out = scratch / (pdf.stem().string() + "-" + images + ".doc");
    const auto result = orvtest::RunEngine({pdf, out, orvtest::kNoPassword, "", images});
    EXPECT_EQ(result.exitCode, 0) << pdf;
    EXPECT_EQ(result.output, "") << pdf;
    return out;
  }

  static inline fs::path folder_;
  static inline std::vector<fs::path> pdfs_;
};

TEST_F(LibreOfficeDocuments, EveryDocumentKeepsItsWordsInOrderAsBodyText) {
  const fs::path scratch = orvtest::ScratchDir();
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs the fidelity measure";
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const fs::path& pdf : pdfs_) pairs.emplace_back(pdf, Convert(pdf, scratch));
  const auto rows = orvtest::MeasureFidelity(pairs, scratch);
  EXPECT_EQ(rows.size(), pdfs_.size());
  for (const auto& [name, row] : rows) {
    auto known = kBelowThresholds.find(name);
    if (known == kBelowThresholds.end()) {
      orvtest::ExpectFaithful(name, row);
    } else {
      std::cout << name << ": recall " << row.recall << " order " << row.order << " flow " << row.flow
                << " (not checked: " << known->second << ")\n";
    }
  }
  // LibreOffice reads the table back with the source's shape.
  ASSERT_EQ(rows.count("table.pdf"), 1u);
  EXPECT_EQ(rows.at("table.pdf").tables, "4x3");
}

// The rows whose cells hold the source table's words, in order.
bool HasSourceRow(const std::vector<orvtest::RtfTableRow>& rows, const std::vector<std::string>& words) {
  return std::any_of(rows.begin(), rows.end(), [&](const orvtest::RtfTableRow& row) {
    if (row.size() != words.size()) return false;
    for (size_t i = 0; i < words.size(); ++i)
      if (row[i].find(words[i]) == std::string::npos) return false;
    return true;
  });
}

TEST_F(LibreOfficeDocuments, SourceTableComesBackAsRtfTableRowsAndCells) {
  const fs::path scratch = orvtest::ScratchDir();
  const auto rows = orvtest::RtfTableRows(orvtest::ReadFile(Convert(Pdf("table"), scratch)));
  EXPECT_EQ(rows.size(), kSourceTable.size());
  for (const auto& words : kSourceTable) EXPECT_TRUE(HasSourceRow(rows, words)) << words.front();
}

TEST_F(LibreOfficeDocuments, PicturesFollowTheImagesOption) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::string with = orvtest::ReadFile(Convert(Pdf("pictures"), scratch, "yes"));
  const std::string without = orvtest::ReadFile(Convert(Pdf("pictures"), scratch, "no"));
  EXPECT_EQ(orvtest::PictureCount(with), kSourcePictures);
  EXPECT_EQ(orvtest::PictureCount(without), 0);
  // Leaving the pictures out keeps the text.
  for (const std::string& rtf : {with, without}) EXPECT_NE(rtf.find("headland"), std::string::npos);
}

TEST_F(LibreOfficeDocuments, ListItemsBecomeWordListsAndNothingElseDoes) {
  const fs::path scratch = orvtest::ScratchDir();
  struct {
    const char* document;
    int listItems;
  } cases[] = {
      {"lists", 14},
      {"headings-justified", 0},
      {"two-columns", 0},
      {"table", 0},
      {"pictures", 0},
      {"accented", 0},  // "À Besançon, ..." once became a list item bulleted "À"
  };
  for (const auto& c : cases)
    EXPECT_EQ(orvtest::ListItemCount(orvtest::ReadFile(Convert(Pdf(c.document), scratch))), c.listItems)
        << c.document;
}

}  // namespace
