#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// How faithfully a converted document keeps its PDF's text, judged the way
// a reader meets it: pdftotext's words of the PDF (in reading order)
// against the words LibreOffice reads from the document.
struct FidelityRow {
  double recall = 0;   // share of the PDF's words found anywhere in the document
  double order = 0;    // OrderRatio of the two word sequences
  double flow = 0;     // share of the document's words that flow as body text, not in frames or shapes
  std::string tables;  // shapes (rows x columns) of the tables LibreOffice finds, "4x3,2x2", or "-"
  size_t pdfWords = 0;
  size_t documentWords = 0;
};

// The thresholds a faithful conversion reaches.
inline constexpr double kMinRecall = 0.98;
inline constexpr double kMinOrder = 0.95;
inline constexpr double kMinFlow = 0.90;

// False when LibreOffice or pdftotext is missing.
bool CanMeasureFidelity();

// Measures (PDF, converted document) pairs, with two LibreOffice starts for
// all of them; rows by the PDF's file name.
std::map<std::string, FidelityRow> MeasureFidelity(
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs);

// The measures of a row a document may be excused from.
enum class FidelityMeasure { Recall, Order, Flow };

// EXPECTs each threshold, naming the file. An excused measure is expected
// below its threshold instead: once it reaches it, the excuse has outlived
// its cause and the check fails until it is removed.
void ExpectFaithful(const std::string& name, const FidelityRow& row,
                    const std::set<FidelityMeasure>& excused = {});

}  // namespace orvtest
