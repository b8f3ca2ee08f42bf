// Documents LibreOffice makes from the sources in tests/documents (headings,
// justified text, two columns, lists, a table, pictures, accented text): the
// engine's conversion of each PDF must bring the table back as a table, the
// pictures as pictures and the lists as lists. How LibreOffice reads the
// conversions back is checked in LibreOfficeDocuments_peer_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "EngineCommand.h"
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

// LibreOffice makes the PDFs once for the whole ctest run.
class LibreOfficeDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!orvtest::HaveTool("soffice")) GTEST_SKIP() << "needs LibreOffice";
    for (const fs::path& pdf : orvtest::ConvertWithOffice(orvtest::OfficeDocumentSources(), "pdf")) {
      ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice made no " << pdf;
      pdfs_[pdf.stem().string()] = pdf;
    }
  }

  fs::path Pdf(const std::string& stem) const { return pdfs_.at(stem); }

  fs::path Convert(const std::string& stem, const fs::path& scratch, const std::string& images = "yes") const {
    return orvtest::ConvertSilently(Pdf(stem), scratch, images);
  }

 private:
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

TEST_F(LibreOfficeDocuments, SourceTableComesBackAsRtfTableRowsAndCells) {
  const fs::path scratch = orvtest::ScratchDir();
  const auto rows = orvtest::RtfTableRows(orvtest::ReadFile(Convert("table", scratch)));
  EXPECT_EQ(rows.size(), kSourceTable.size());
  for (const auto& words : kSourceTable) EXPECT_TRUE(HasSourceRow(rows, words)) << words.front();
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
  };
  for (const auto& c : cases)
    EXPECT_EQ(orvtest::ListItemCount(orvtest::ReadFile(Convert(c.document, scratch))), c.listItems)
        << c.document;
}

}  // namespace
