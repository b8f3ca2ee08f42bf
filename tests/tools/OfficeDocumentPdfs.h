#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orvtest {

using TSourceTable = std::vector<std::vector<std::string>>;

// Bordered tables with padding between the rows and a bold header or total
// row; their rows once came back split, merged or left out.
struct TBorderedTable {
  const char* pdf;  // stem of a PDF made from tests/documents, or the README's sample
  TSourceTable rows;
};
extern const std::vector<TBorderedTable> kBorderedTables;

// The PDFs LibreOffice makes from tests/documents, and the README's sample
// as "sample", by stem; shared within the ctest run (read them only). Empty
// when LibreOffice is missing.
std::map<std::string, std::filesystem::path> OfficeDocumentPdfs();

// The bordered tables once more as cairo writes them (CID fonts, a row of
// cells as one string), as "<stem>-cairo.pdf", shared within the ctest run.
// Empty when pdftocairo or LibreOffice is missing.
std::vector<std::filesystem::path> CairoRewrites();

}  // namespace orvtest
