#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();
// Where the outside programs (pdfi.bin, the conversion engine) are built.
std::filesystem::path ToolsDir();
// The sample PDFs kept in tests/corpus.
std::filesystem::path CorpusDir();
std::vector<std::filesystem::path> CorpusFiles();

// A fresh, empty folder for the running test, removed at process exit.
std::filesystem::path ScratchDir();
// The folder that holds the process's test folders, for what the whole
// process shares; removed at process exit. Under ctest the end of the run
// also removes what a killed test process left.
std::filesystem::path ProcessScratchDir();
// Where the processes of one ctest run keep what they share (RunCache.h).
std::filesystem::path RunCacheDir();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view data);

}  // namespace orvtest
