// Documents LibreOffice makes from the sources in tests/documents (headings,
// justified text, two columns, lists, tables, pictures, accented text): the
// engine's conversion of each PDF must bring the tables back as tables, the
// pictures as pictures and the lists as lists, in 7-bit RTF. How LibreOffice
// reads the conversions back is checked in LibreOfficeDocuments_peer_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "EngineCommand.h"
#include "OfficeDocumentPdfs.h"
#include "RtfInspect.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The source table of table.fodt, row by row.
const orvtest::TSourceTable kSourceTable = {
    {"Harbour", "Vessel", "Departure"},
    {"Kirkwall", "Guillemot", "Morning"},
    {"Stromness", "Cormorant", "Noon"},
    {"Lerwick", "Kittiwake", "Evening"},
};
constexpr int kSourcePictures = 2;  // in pictures.fodt

// LibreOffice makes the PDFs once for the whole ctest run.
class LibreOfficeDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    pdfs_ = orvtest::OfficeDocumentPdfs();
    if (pdfs_.empty()) GTEST_SKIP() << "needs LibreOffice";
    for (const auto& [stem, pdf] : pdfs_) ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice made no " << pdf;
  }

  fs::path Pdf(const std::string& stem) const { return pdfs_.at(stem); }

  fs::path Convert(const std::string& stem, const fs::path& scratch, const std::string& images = "yes") const {
    return orvtest::ConvertSilently(Pdf(stem), scratch, images);
  }

  std::map<std::string, fs::path> pdfs_;
};

// The rows whose cells hold the source table's words, in order.
bool HasSourceRow(const std::vector<orvtest::RtfTableRow>& rows, const std::vector<std::string>& words) {
  return std::any_of(rows.begin(), rows.end(), [&](const orvtest::RtfTableRow& row) {
    if (row.size() != words.size()) return false;
    for (size_t i = 0; i < words.size(); ++i)
      if (row[i].find(words[i]) == std::string::npos) return false;
    return true;
  });
}

// Every source row, each cell's text in its column, and no other row.
void ExpectSourceTable(const std::string& rtf, const orvtest::TSourceTable& source, const std::string& name) {
  const auto rows = orvtest::RtfTableRows(rtf);
  EXPECT_EQ(rows.size(), source.size()) << name;
  for (const auto& words : source) EXPECT_TRUE(HasSourceRow(rows, words)) << name << ": " << words.front();
}

TEST_F(LibreOfficeDocuments, SourceTableComesBackAsRtfTableRowsAndCells) {
  const fs::path scratch = orvtest::ScratchDir();
  ExpectSourceTable(orvtest::ReadFile(Convert("table", scratch)), kSourceTable, "table");
}

TEST_F(LibreOfficeDocuments, BorderedTablesKeepEveryRowAndCellAlsoFromCairo) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::vector<fs::path> cairoPdfs = orvtest::CairoRewrites();
  if (cairoPdfs.empty()) std::cout << "pdftocairo missing: cairo's rewrites not checked\n";
  for (size_t i = 0; i < orvtest::kBorderedTables.size(); ++i) {
    const orvtest::TBorderedTable& table = orvtest::kBorderedTables[i];
    ExpectSourceTable(orvtest::ReadFile(Convert(table.pdf, scratch)), table.rows, table.pdf);
    if (!cairoPdfs.empty()) {
      const fs::path& cairo = cairoPdfs[i];
      ExpectSourceTable(orvtest::ReadFile(orvtest::ConvertSilently(cairo, scratch)), table.rows,
                        cairo.filename().string());
    }
  }
}

// RTF is 7-bit: a raw byte above 127 (a "©") once made LibreOffice open
// the .doc as plain text, RTF source and all.
TEST_F(LibreOfficeDocuments, EveryDocumentIsSevenBitRtf) {
  const fs::path scratch = orvtest::ScratchDir();
  for (const auto& [stem, pdf] : pdfs_) {
    const std::string rtf = orvtest::ReadFile(Convert(stem, scratch));
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << pdf;
    const auto high = std::find_if(rtf.begin(), rtf.end(), [](char byte) { return static_cast<uint8_t>(byte) > 127; });
    EXPECT_EQ(high, rtf.end()) << pdf << " at byte " << (high - rtf.begin());
  }
}

TEST_F(LibreOfficeDocuments, PicturesFollowTheImagesOption) {
  const fs::path scratch = orvtest::ScratchDir();
  const std::string with = orvtest::ReadFile(Convert("pictures", scratch, "yes"));
  const std::string without = orvtest::ReadFile(Convert("pictures", scratch, "no"));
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
      {"report-table", 0},
      {"invoice", 0},
      {"terminals", 0},
      {"chandlery", 0},
      {"pilots", 0},
      {"tide-table", 0},
      {"catch-table", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(orvtest::ListItemCount(orvtest::ReadFile(Convert(c.document, scratch))), c.listItems)
        << c.document;
}

}  // namespace
