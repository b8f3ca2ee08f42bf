// The engine's conversions of the PDFs LibreOffice makes from tests/documents,
// of the README's sample and of cairo's rewrites of the bordered tables, read
// back by LibreOffice: each keeps its words in order, as body text, and the
// tables keep their shapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "EngineCommand.h"
#include "FidelityReport.h"
#include "OfficeDocumentPdfs.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

using orvtest::FidelityMeasure;

// What a document is excused from, and why; its other measures are checked,
// and an excused one that reaches its threshold fails: remove it then.
struct TExcuse {
  std::set<FidelityMeasure> measures;
  const char* why;
};

const std::map<std::string, TExcuse> kExcused = {
    // The engine writes the numbered list as a Word list; the measure reads
    // the text of the document LibreOffice makes, where list numbers are not text.
    {"lists.pdf", {{FidelityMeasure::Recall}, "list numbers become automatic numbering the measure does not count"}},
    // pdftotext itself reads the header's last three cells after the total
    // row; the table comes back whole (its shape is checked below).
    {"chandlery.pdf", {{FidelityMeasure::Order}, "pdftotext's own order of the header row"}},
    {"chandlery-cairo.pdf", {{FidelityMeasure::Order}, "pdftotext's own order of the header row"}},
};

TEST(LibreOfficeDocuments, EveryDocumentKeepsItsWordsInOrderAsBodyText) {
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs LibreOffice and pdftotext";
  const fs::path scratch = orvtest::ScratchDir();
  std::vector<fs::path> pdfs;
  for (const auto& [stem, pdf] : orvtest::OfficeDocumentPdfs()) pdfs.push_back(pdf);
  const std::vector<fs::path> cairoPdfs = orvtest::CairoRewrites();
  pdfs.insert(pdfs.end(), cairoPdfs.begin(), cairoPdfs.end());
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const fs::path& pdf : pdfs) {
    ASSERT_TRUE(fs::exists(pdf)) << "no " << pdf;
    pairs.emplace_back(pdf, orvtest::ConvertSilently(pdf, scratch));
  }
  const auto rows = orvtest::MeasureFidelity(pairs);
  EXPECT_EQ(rows.size(), pdfs.size());
  for (const auto& [name, row] : rows) {
    const auto excuse = kExcused.find(name);
    if (excuse == kExcused.end()) {
      orvtest::ExpectFaithful(name, row);
      continue;
    }
    std::cout << name << ": recall " << row.recall << " order " << row.order << " flow " << row.flow
              << " (excused: " << excuse->second.why << ")\n";
    orvtest::ExpectFaithful(name, row, excuse->second.measures);
  }
  // LibreOffice reads each table back with the source's shape, also from
  // cairo's rewrite.
  // Prose gains no table: justified text, columns, lists and pictures.
  std::map<std::string, std::string> shapes = {{"table.pdf", "4x3"},          {"headings-justified.pdf", "-"},
                                               {"two-columns.pdf", "-"},      {"lists.pdf", "-"},
                                               {"accented.pdf", "-"},         {"pictures.pdf", "-"}};
  for (const orvtest::TBorderedTable& table : orvtest::kBorderedTables) {
    const std::string shape = std::to_string(table.rows.size()) + "x" + std::to_string(table.rows.front().size());
    shapes[std::string(table.pdf) + ".pdf"] = shape;
    if (!cairoPdfs.empty()) shapes[std::string(table.pdf) + "-cairo.pdf"] = shape;
  }
  for (const auto& [name, shape] : shapes) {
    ASSERT_EQ(rows.count(name), 1u) << name;
    EXPECT_EQ(rows.at(name).tables, shape) << name;
  }
}

}  // namespace
