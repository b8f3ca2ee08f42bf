/*
 * Finds CMap program files in a folder and builds parsers from them, reading each file within the
 * font-program size limit. ReadCMapFile parses one file. When the parser names a used CMap with a
 * plain name, it reads that file from the same folder and has the parser inherit it, up to
 * kMaxUseCMapDepth levels deep. TCMapFileCache keeps one result per path, failures included.
 * IsPlainCMapName admits only letters, digits, dot, underscore and hyphen, so a name taken from a
 * program cannot reach outside the folder.
 */
#include "CMapFiles.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "Limits.h"
#include "Streams.h"

namespace orv {

namespace {

// The whole of a small file, bounded like any embedded font program.
bool ReadSmallFile(const std::filesystem::path& path, std::string& bytes) {
  std::error_code ec;
  // Directories and missing files fail here; the error_code overloads keep the filesystem calls
  // from throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > limits::kMaxFontProgramSize) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  bytes = out.str();
  // A read that stopped at end of file counts as success; any other failure does not.
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

std::unique_ptr<TovPDCMapParser> ReadCMapFile(const std::filesystem::path& path, int depth) {
  std::string program;
  if (!ReadSmallFile(path, program)) return nullptr;
  TMemoryStream stream(program);
  auto parser = std::make_unique<TovPDCMapParser>(stream);
  const std::string& used = parser->GetUseCMap();
  // The depth bound stops a chain of used CMaps, including one that leads back to itself.
  if (depth < limits::kMaxUseCMapDepth && IsPlainCMapName(used))
    if (const auto below = ReadCMapFile(path.parent_path() / used, depth + 1)) parser->Inherit(*below);
  return parser;
}

const TovPDCMapParser* TCMapFileCache::Read(const std::filesystem::path& path) {
  auto found = files_.find(path);
  // A file that failed to read is cached as null, so it is not read again.
  if (found == files_.end()) found = files_.emplace(path, ReadCMapFile(path)).first;
  return found->second.get();
}

bool IsPlainCMapName(std::string_view name) {
  // '.' and '..' use only allowed characters, so they are refused first.
  if (name.empty() || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
  });
}

std::filesystem::path CollectionCMapFolder(const std::filesystem::path& folder, std::string_view collection) {
  std::error_code ec;
  // Falls back to folder when the collection name is not plain or has no subfolder of its own.
  if (folder.empty() || !IsPlainCMapName(collection)) return folder;
  std::filesystem::path own = folder / std::string(collection);
  return std::filesystem::is_directory(own, ec) ? own : folder;
}

std::filesystem::path FindCMapFile(const std::filesystem::path& folder, std::string_view name) {
  std::error_code ec;
  if (folder.empty() || !IsPlainCMapName(name)) return {};
  if (std::filesystem::is_regular_file(folder / name, ec)) return folder / name;
  // Otherwise the first subfolder holding the name is chosen, in directory iteration order, which
  // the filesystem library leaves unspecified.
  for (const auto& collection : std::filesystem::directory_iterator(folder, ec))
    if (collection.is_directory(ec) && std::filesystem::is_regular_file(collection.path() / name, ec))
      return collection.path() / name;
  return {};
}

}  // namespace orv
