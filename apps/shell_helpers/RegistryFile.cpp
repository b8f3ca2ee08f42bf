#include "RegistryFile.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "TextHelpers.h"

namespace orv {

namespace {

std::string_view TrimBackslashes(std::string_view keyPath) {
  while (!keyPath.empty() && keyPath.front() == '\\') keyPath.remove_prefix(1);
  while (!keyPath.empty() && keyPath.back() == '\\') keyPath.remove_suffix(1);
  return keyPath;
}

// Reads a quoted string at the start of text (which begins with '"') and
// moves text past its closing quote; empty when the quote never closes.
std::optional<std::string> TakeQuoted(std::string_view& text) {
  std::string result;
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return result;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) c = text[++i];
    result += c;
  }
  return std::nullopt;
}

}  // namespace

TRegistryFile TRegistryFile::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Parse(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

TRegistryFile TRegistryFile::Parse(std::string_view text) {
  TRegistryFile file;
  std::string currentKey;
  while (!text.empty()) {
    size_t end = text.find('\n');
    file.ParseLine(TrimBlanks(text.substr(0, end)), currentKey);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return file;
}

// One line: a key header, a value of the current key, or anything else
// (the file's title line, comments, continuation lines of hex data), which
// is passed over.
void TRegistryFile::ParseLine(std::string_view line, std::string& currentKey) {
  if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
    currentKey = TrimBackslashes(line.substr(1, line.size() - 2));
    return;
  }
  TValue value{currentKey, {}, {}, false};
  if (line.starts_with('@')) {
    line.remove_prefix(1);
  } else if (line.starts_with('"')) {
    auto name = TakeQuoted(line);
    if (!name) return;
    value.name = *name;
  } else {
    return;
  }
  line = TrimBlanks(line);
  if (!line.starts_with('=')) return;
  line = TrimBlanks(line.substr(1));
  if (line.starts_with('"')) {
    auto data = TakeQuoted(line);
    value.isString = data && TrimBlanks(line).empty();
    if (value.isString) value.data = *data;
  }
  values_.push_back(std::move(value));
}

std::string TRegistryFile::ReadString(std::string_view keyPath, std::string_view valueName) const {
  keyPath = TrimBackslashes(keyPath);
  for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
    if (SameTextIgnoringCase(it->key, keyPath) && SameTextIgnoringCase(it->name, valueName)) {
      return it->isString ? it->data : std::string();
    }
  }
  return {};
}

}  // namespace orv
