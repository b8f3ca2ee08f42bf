#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace orvtest {

// Converts files with one headless LibreOffice call into outDir (format as
// soffice's --convert-to takes it, e.g. "pdf" or "txt:Text (encoded):UTF8").
// The profile lives under profileRoot, so that parallel runs and a running
// office do not take each other's jobs. Returns where each result should be,
// in the order of files; a file LibreOffice could not open has none there.
std::vector<std::filesystem::path> ConvertWithOffice(const std::filesystem::path& profileRoot,
                                                     const std::vector<std::filesystem::path>& files,
                                                     const std::string& format,
                                                     const std::filesystem::path& outDir);

// The documents kept in tests/documents (.fodt and .html), sorted, which the
// tests turn into PDFs with ConvertWithOffice.
std::vector<std::filesystem::path> OfficeDocumentSources();

}  // namespace orvtest
