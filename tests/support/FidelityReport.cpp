/*
 * Scores converted documents against their PDFs. MeasureFidelity has LibreOffice convert every
 * existing document to flat OpenDocument and to plain text in two batches. Measure compares
 * pdftotext's words with both, and ExpectFaithful checks each row against the thresholds,
 * inverting the check for excused measures.
 */
#include "FidelityReport.h"

#include <gtest/gtest.h>

#include "LibreOffice.h"
#include "OpenDocumentText.h"
#include "Subprocess.h"
#include "TestPaths.h"
#include "WordMatch.h"

namespace orvtest {

namespace fs = std::filesystem;

namespace {

std::string Joined(const std::vector<std::string>& shapes) {
  std::string joined;
  for (const std::string& shape : shapes) joined += (joined.empty() ? "" : ",") + shape;
  return joined.empty() ? "-" : joined;
}

// xml: the document as flat OpenDocument; plain: its plain-text export,
// which keeps only the text that flows (no frames, no shapes).
FidelityRow Measure(const fs::path& pdf, const fs::path& xml, const fs::path& plain) {
  // pdftotext given "-" writes to standard output, so the reference words come from Run's output.
  const std::vector<std::string> reference = Words(Run({"pdftotext", pdf.string(), "-"}).output);
  const std::string document = fs::exists(xml) ? ReadFile(xml) : "";
  const std::vector<std::string> all = Words(OpenDocumentBodyText(document));
  const std::vector<std::string> flowing = fs::exists(plain) ? Words(ReadFile(plain)) : std::vector<std::string>{};
  FidelityRow row;
  row.recall = WordRecall(reference, all);
  row.order = OrderRatio(reference, all);
  // Flow is flowing words over all words, capped at 1, and 0 when the document has no words; for
  // example 90 plain-text words against 100 gives 0.9.
  row.flow = all.empty() ? 0.0 : std::min(1.0, static_cast<double>(flowing.size()) / static_cast<double>(all.size()));
  row.tables = Joined(OpenDocumentTableShapes(document));
  row.pdfWords = reference.size();
  row.documentWords = all.size();
  return row;
}

}  // namespace

bool CanMeasureFidelity() { return HaveTool("soffice") && HaveTool("pdftotext"); }

std::map<std::string, FidelityRow> MeasureFidelity(const std::vector<std::pair<fs::path, fs::path>>& pairs) {
  std::vector<fs::path> documents;
  for (const auto& pair : pairs)
    if (fs::exists(pair.second)) documents.push_back(pair.second);
  const std::vector<fs::path> xml = ConvertWithOffice(documents, "fodt");
  const std::vector<fs::path> plain = ConvertWithOffice(documents, "txt:Text (encoded):UTF8");
  std::map<std::string, FidelityRow> rows;
  size_t next = 0;
  for (const auto& [pdf, document] : pairs) {
    const bool converted = fs::exists(document);
    // next advances only for converted pairs, keeping it aligned with xml and plain. A missing
    // document is measured with empty paths, which fs::exists rejects, so its row has no document
    // words.
    rows[pdf.filename().string()] = converted ? Measure(pdf, xml[next], plain[next]) : Measure(pdf, {}, {});
    next += converted ? 1 : 0;
  }
  return rows;
}

void ExpectFaithful(const std::string& name, const FidelityRow& row, const std::set<FidelityMeasure>& excused) {
  const std::string counts = " (" + std::to_string(row.pdfWords) + " words in the PDF, " +
                             std::to_string(row.documentWords) + " in the document)";
  const struct {
    FidelityMeasure measure;
    const char* label;
    double value, threshold;
  } measures[] = {{FidelityMeasure::Recall, "recall", row.recall, kMinRecall},
                  {FidelityMeasure::Order, "order", row.order, kMinOrder},
                  {FidelityMeasure::Flow, "flow", row.flow, kMinFlow}};
  for (const auto& m : measures) {
    if (excused.count(m.measure) != 0) {
      EXPECT_LT(m.value, m.threshold) << name << ": its " << m.label
                                      << " is excused yet reaches the threshold; remove the excuse" << counts;
    } else {
      EXPECT_GE(m.value, m.threshold) << name << ": " << m.label << counts;
    }
  }
}

}  // namespace orvtest
