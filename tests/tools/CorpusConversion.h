#pragma once

#include <filesystem>
#include <vector>

namespace orvtest {

// Converts every corpus file into folder/<stem>.doc, EXPECTing each to
// convert silently, or, for the files the engine cannot convert yet, to
// fail cleanly. Returns the documents made.
std::vector<std::filesystem::path> ConvertCorpus(const std::filesystem::path& folder);

}  // namespace orvtest
