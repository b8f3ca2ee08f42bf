#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

std::filesystem::path SourceDir();
std::filesystem::path BinaryDir();
// Where the outside programs (pdfi.bin, the conversion engine) are built.
std::filesystem::path ToolsDir();
// The shared sample PDFs; empty list when the folder is not there.
std::filesystem::path CorpusDir();
std::vector<std::filesystem::path> CorpusFiles();

// A fresh, empty folder for the running test, removed at process exit.
std::filesystem::path ScratchDir();

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, std::string_view data);

}  // namespace orvtest
