#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {

// One row of the shared fidelity measure (../shared/tools/fidelity.py).
struct FidelityRow {
  double recall = 0;   // share of pdftotext's words LibreOffice reads back
  double order = 0;    // difflib ratio of the two word sequences
  double flow = 0;     // share of those words that flow as body text
  std::string tables;  // shapes of the tables LibreOffice finds, "4x3,2x2", or "-"
};

// The thresholds a faithful conversion reaches.
inline constexpr double kMinRecall = 0.98;
inline constexpr double kMinOrder = 0.95;
inline constexpr double kMinFlow = 0.90;

std::filesystem::path FidelityScript();

// False when the script, LibreOffice or pdftotext is missing.
bool CanMeasureFidelity();

// Runs the measure once over (PDF, converted document) pairs; rows by the
// PDF's file name. LibreOffice gets a private profile under scratch.
std::map<std::string, FidelityRow> MeasureFidelity(
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& pairs,
    const std::filesystem::path& scratch);

// EXPECTs each threshold, naming the file.
void ExpectFaithful(const std::string& name, const FidelityRow& row);

}  // namespace orvtest
