#include "RegistryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "Limits.h"
#include "TextHelpers.h"

namespace orv {

namespace {

// At most limit bytes: a file that grows while it is read is cut there.
std::optional<std::string> ReadUpTo(int fd, uint64_t limit) {
  std::string text;
  char buffer[4096];
  while (text.size() < limit) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  if (text.size() > limit) text.resize(limit);
  return text;
}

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

// The whole file, when it is a regular file within the size bound. Opened
// without waiting, so that a FIFO cannot hold up the start.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> text;
  struct stat info {};
  bool bounded = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                 static_cast<uint64_t>(info.st_size) <= limits::kMaxRegistryFileSize;
  if (bounded) text = ReadUpTo(fd, limits::kMaxRegistryFileSize);
  close(fd);
  return text;
}

}  // namespace

TRegistryFile TRegistryFile::Load(const std::filesystem::path& path) {
  std::optional<std::string> text = ReadRegularFile(path);
  return text ? Parse(*text) : TRegistryFile();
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
