#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

// Converts files with one headless LibreOffice start (format as soffice's
// --convert-to takes it, e.g. "pdf" or "txt:Text (encoded):UTF8"). Returns
// where each result should be, in the order of files; a file LibreOffice
// could not open has none there. The results are shared within the ctest
// run (RunCache.h): the tests of a suite convert the same files once
// between them. Read them, never change them.
std::vector<std::filesystem::path> ConvertWithOffice(const std::vector<std::filesystem::path>& files,
                                                     const std::string& format);

// The documents kept in tests/documents (.fodt and .html), sorted, which the
// tests turn into PDFs with ConvertWithOffice.
std::vector<std::filesystem::path> OfficeDocumentSources();

}  // namespace orvtest
