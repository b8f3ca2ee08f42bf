// Documents LibreOffice makes from the sources in tests/documents (headings,
// justified text, two columns, lists, tables, pictures, accented text): the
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

using TSourceTable = std::vector<std::vector<std::string>>;

// The source table of table.fodt, row by row.
const TSourceTable kSourceTable = {
    {"Harbour", "Vessel", "Departure"},
    {"Kirkwall", "Guillemot", "Morning"},
    {"Stromness", "Cormorant", "Noon"},
    {"Lerwick", "Kittiwake", "Evening"},
};

// Bordered tables with padding between the rows and a bold header or total
// row; their rows once came back split, merged or left out.
struct TBorderedTable {
  const char* pdf;  // stem of a PDF made from tests/documents, or the README's sample
  TSourceTable rows;
};
const TBorderedTable kBorderedTables[] = {
    {"report-table",
     {{"Berth", "July", "August", "September"},
      {"North quay", "1240", "1315", "1402"},
      {"East basin", "860", "905", "948"},
      {"Ferry pier", "2210", "2388", "2051"}}},
    {"invoice",
     {{"Item", "Description", "Quantity", "Price", "Amount"},
      {"R-204", "Mooring rope", "6", "18.50", "111.00"},
      {"F-310", "Fender", "4", "42.00", "168.00"},
      {"S-118", "Shackle", "12", "3.75", "45.00"},
      {"P-077", "Marine paint", "3", "27.90", "83.70"},
      {"Total", "", "25", "", "407.70"}}},
    {"sample", {{"Village", "Wells", "Working"}, {"Amberly", "4", "3"}, {"Corrin", "2", "2"}}},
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
    fs::copy_file(orvtest::SourceDir() / "samples" / "sample.pdf", Pdf("sample"));
    if (orvtest::HaveTool("pdftocairo")) RewriteWithCairo();
  }

  // The bordered tables once more as cairo writes them (CID fonts, a row
  // of cells as one string), as "<stem>-cairo.pdf".
  static void RewriteWithCairo() {
    for (const TBorderedTable& table : kBorderedTables) {
      const fs::path cairo = Pdf(std::string(table.pdf) + "-cairo");
      orvtest::Run({"pdftocairo", "-pdf", Pdf(table.pdf).string(), cairo.string()});
      cairoPdfs_.push_back(cairo);
    }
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
  static inline std::vector<fs::path> cairoPdfs_;
};

TEST_F(LibreOfficeDocuments, EveryDocumentKeepsItsWordsInOrderAsBodyText) {
  const fs::path scratch = orvtest::ScratchDir();
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs the fidelity measure";
  std::vector<fs::path> measured = pdfs_;
  measured.push_back(Pdf("sample"));
  measured.insert(measured.end(), cairoPdfs_.begin(), cairoPdfs_.end());
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const fs::path& pdf : measured) pairs.emplace_back(pdf, Convert(pdf, scratch));
  const auto rows = orvtest::MeasureFidelity(pairs, scratch);
  EXPECT_EQ(rows.size(), measured.size());
  for (const auto& [name, row] : rows) {
    auto known = kBelowThresholds.find(name);
    if (known == kBelowThresholds.end()) {
      orvtest::ExpectFaithful(name, row);
    } else {
      std::cout << name << ": recall " << row.recall << " order " << row.order << " flow " << row.flow
                << " (not checked: " << known->second << ")\n";
    }
  }
  // LibreOffice reads each table back with the source's shape, also from
  // cairo's rewrite.
  std::map<std::string, std::string> shapes = {{"table.pdf", "4x3"}};
  for (const TBorderedTable& table : kBorderedTables) {
    const std::string shape = std::to_string(table.rows.size()) + "x" + std::to_string(table.rows.front().size());
    shapes[std::string(table.pdf) + ".pdf"] = shape;
    if (!cairoPdfs_.empty()) shapes[std::string(table.pdf) + "-cairo.pdf"] = shape;
  }
  for (const auto& [name, shape] : shapes) {
    ASSERT_EQ(rows.count(name), 1u) << name;
    EXPECT_EQ(rows.at(name).tables, shape) << name;
  }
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

// Every source row, each cell's text in its column, and no other row.
void ExpectSourceTable(const std::string& rtf, const TSourceTable& source, const std::string& name) {
  const auto rows = orvtest::RtfTableRows(rtf);
  EXPECT_EQ(rows.size(), source.size()) << name;
  for (const auto& words : source) EXPECT_TRUE(HasSourceRow(rows, words)) << name << ": " << words.front();
}

TEST_F(LibreOfficeDocuments, SourceTableComesBackAsRtfTableRowsAndCells) {
  const fs::path scratch = orvtest::ScratchDir();
  ExpectSourceTable(orvtest::ReadFile(Convert(Pdf("table"), scratch)), kSourceTable, "table");
}

TEST_F(LibreOfficeDocuments, BorderedTablesKeepEveryRowAndCellAlsoFromCairo) {
  const fs::path scratch = orvtest::ScratchDir();
  if (cairoPdfs_.empty()) std::cout << "pdftocairo missing: cairo's rewrites not checked\n";
  for (const TBorderedTable& table : kBorderedTables) {
    ExpectSourceTable(orvtest::ReadFile(Convert(Pdf(table.pdf), scratch)), table.rows, table.pdf);
    const fs::path cairo = Pdf(std::string(table.pdf) + "-cairo");
    if (!cairoPdfs_.empty())
      ExpectSourceTable(orvtest::ReadFile(Convert(cairo, scratch)), table.rows, cairo.filename().string());
  }
}

// RTF is 7-bit: a raw byte above 127 (a "©") once made LibreOffice open
// the .doc as plain text, RTF source and all.
TEST_F(LibreOfficeDocuments, EveryDocumentIsSevenBitRtf) {
  const fs::path scratch = orvtest::ScratchDir();
  std::vector<fs::path> all = pdfs_;
  all.push_back(Pdf("sample"));
  for (const fs::path& pdf : all) {
    const std::string rtf = orvtest::ReadFile(Convert(pdf, scratch));
    ASSERT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << pdf;
    const auto high = std::find_if(rtf.begin(), rtf.end(), [](char byte) { return static_cast<uint8_t>(byte) > 127; });
    EXPECT_EQ(high, rtf.end()) << pdf << " at byte " << (high - rtf.begin());
  }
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
      {"report-table", 0},
      {"invoice", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(orvtest::ListItemCount(orvtest::ReadFile(Convert(Pdf(c.document), scratch))), c.listItems)
        << c.document;
}

}  // namespace
