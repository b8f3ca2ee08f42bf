// The engine's conversions of the sample, of the corpus files and of pages
// made here read back by LibreOffice (FidelityReport.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "EngineCommand.h"
#include "FidelityReport.h"
#include "PdfFixture.h"
#include "PhotoPage.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Corpus files whose conversion reaches the fidelity thresholds; add a file
// here once its conversion passes. The others are short for known reasons:
// images only (the measure scores no words as 0), right-to-left text, the
// password (pdftotext reads no words without it), or reading order.
const char* const kFaithfulCorpusFiles[] = {
    "002-trivial-libre-office-writer.pdf",
    "crazyones-pdfa.pdf",
    "inline-image.pdf",
    "libre-office-link.pdf",
    "minimal-document.pdf",
    "mistitled_outlines_example.pdf",
    "output_with_metadata_pymupdf.pdf",
    "pdfkit.pdf",
    "pdflatex-4-pages.pdf",
    "pdflatex-forms.pdf",
    "pdflatex-image.pdf",
    "pdflatex-outline.pdf",
    "reportlab-overlay.pdf",
    "with-attachment.pdf",
};

// Words LibreOffice reads from the result against pdftotext's words of the PDF.
TEST(QuenzorEngine, ConvertedTextKeepsThePdfsWordsInOrder) {
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs LibreOffice and pdftotext";
  const fs::path scratch = orvtest::ScratchDir();
  std::vector<fs::path> inputs{orvtest::SourceDir() / "samples" / "sample.pdf"};
  for (const char* name : kFaithfulCorpusFiles) inputs.push_back(orvtest::CorpusDir() / name);
  // A photograph under a line of text, its picture a JPEG or Flate samples.
  for (const auto coding : {orvtest::TPhotoCoding::Jpeg, orvtest::TPhotoCoding::Flate})
    inputs.push_back(orvtest::WritePhotoPage(scratch, coding));
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const fs::path& pdf : inputs) pairs.emplace_back(pdf, orvtest::ConvertSilently(pdf, scratch));
  const auto rows = orvtest::MeasureFidelity(pairs);
  EXPECT_EQ(rows.size(), inputs.size());
  for (const auto& [name, row] : rows) {
    // Its submit button's appearance prints the label the page prints under
    // it, a little larger: a viewer shows one word, the document (as mutool)
    // both, while pdftotext leaves widget appearances out.
    const bool labelPrintedTwice = name == "pdflatex-forms.pdf";
    orvtest::ExpectFaithful(name, row, labelPrintedTwice ? std::set{orvtest::FidelityMeasure::Order}
                                                         : std::set<orvtest::FidelityMeasure>{});
  }
}

// Files whose cross-reference names objects past the file's size and its
// /Size read as written: every page's words reach the document in order.
TEST(QuenzorEngine, HighObjectNumbersKeepEveryPagesWords) {
  if (!orvtest::CanMeasureFidelity()) GTEST_SKIP() << "needs LibreOffice and pdftotext";
  const fs::path scratch = orvtest::ScratchDir();
  std::vector<std::pair<fs::path, fs::path>> pairs;
  for (const orvtest::TextFixture& f : orvtest::HighObjectNumberFixtures()) {
    const fs::path pdf = scratch / (f.name + ".pdf");
    orvtest::WriteFile(pdf, f.pdf);
    pairs.emplace_back(pdf, orvtest::ConvertSilently(pdf, scratch));
  }
  const auto rows = orvtest::MeasureFidelity(pairs);
  EXPECT_EQ(rows.size(), pairs.size());
  for (const auto& [name, row] : rows) orvtest::ExpectFaithful(name, row);
}

}  // namespace
