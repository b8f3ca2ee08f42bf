/*
 * Stand-alone helpers with no shared state: they turn statuses, sizes and paths into row and box
 * text, write and read list files, and gather a folder's PDF files in name order.
 */
#include "BatchList.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include <unistd.h>

#include "StringList.h"
#include "TextHelpers.h"

namespace orv {

namespace {

constexpr uint64_t kKilobyte = 1024;
constexpr uint64_t kMegabyte = 1024 * 1024;

// Halves go to the even neighbour, as the list has always shown them.
std::string RoundedUnits(uint64_t bytes, uint64_t unit, const char* suffix) {
  // With the default rounding mode, 1536 / 1024 = 1.5 gives 2 and 2560 / 1024 = 2.5 also gives 2,
  // so halves go to the even neighbour.
  const double units = std::nearbyint(static_cast<double>(bytes) / static_cast<double>(unit));
  return std::to_string(static_cast<uint64_t>(units)) + suffix;
}

}  // namespace

ItemStatus WaitingStatus(bool withPassword) {
  return withPassword ? ItemStatus::WaitingWithPassword : ItemStatus::Waiting;
}

// Clearing the lowest bit drops the password distinction: UnsuccessfulWithPassword 7 becomes
// Unsuccessful 6, and even values stay as they are.
ItemStatus BaseStatus(ItemStatus status) { return static_cast<ItemStatus>(static_cast<int>(status) & ~1); }

std::string SizeText(uint64_t bytes) {
  if (bytes < kKilobyte) return std::to_string(bytes);
  // The top of this range rounds up, so 1048575 bytes shows as 1024 KB rather than 1 MB.
  if (bytes < kMegabyte) return RoundedUnits(bytes, kKilobyte, " KB");
  return RoundedUnits(bytes, kMegabyte, " MB");
}

bool HasPdfExtension(std::string_view path) {
  constexpr std::string_view kPdf = ".pdf";
  return path.size() >= kPdf.size() && SameTextIgnoringCase(path.substr(path.size() - kPdf.size()), kPdf);
}

std::string ListFileText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  return text;
}

std::vector<std::string> ListFileLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // find_first_of gives npos when no break is left; min turns that into the text's end, so the
    // last line need not be ended.
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // A CR followed by LF is one break, so "a\r\nb" gives two lines, not an extra empty one; a
    // break at the very end adds no empty last line.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string ListFileName(const std::string& chosen) {
  constexpr std::string_view kLst = ".lst";
  std::string name = chosen;
  // The size check comes first so the subtraction cannot wrap for names shorter than four
  // characters; "list.LST" keeps its own extension.
  if (name.size() < kLst.size() || !SameTextIgnoringCase(std::string_view(name).substr(name.size() - kLst.size()), kLst))
    name += kLst;
  return std::string(TrimBlanks(name));
}

std::string UnreadableFileReason(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // A missing path also sets error, so not_found is tested before the general error case.
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (error) return "its folder cannot be opened";
  if (std::filesystem::is_directory(status)) return "a folder, not a file";
  if (!std::filesystem::is_regular_file(status)) return "not a regular file";
  if (access(path.c_str(), R_OK) != 0) return "no permission to read it";
  return {};
}

std::string DamagedFileText(const std::string& path) {
  return path + "\r\n\r\n" + "Couldn't read PDF header info!" + "\r\n" + "Probably this file is damaged!";
}

std::string PageRangePrompt(const std::string& path) {
  return "Please enter the page range for\r\n\r\n" + path + "\r\n\r\n" +
         "Example: 1, 3, 5-9  (leave it blank for all pages):" + "\r\n";
}

std::vector<std::string> PdfFilesOfFolder(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // An error opening or stepping through the folder ends the loop, keeping the files gathered so
  // far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::filesystem::path& path = it->path();
    std::error_code ignored;
    // Names starting with a dot are hidden; is_regular_file follows links, so a link to a PDF is
    // kept.
    if (path.filename().string().starts_with('.') || !it->is_regular_file(ignored)) continue;
    if (HasPdfExtension(path.filename().string())) files.push_back(path.string());
  }
  // The directory's own order is whatever the file system keeps; users expect
  // names in order, letter case aside (names differing only in case: exact order).
  std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
    const int folded = CompareText(a, b);
    // "a.pdf" and "A.pdf" compare equal when folded, so the exact CompareStr decides between them,
    // giving a fixed order.
    return folded != 0 ? folded < 0 : CompareStr(a, b) < 0;
  });
  return files;
}

}  // namespace orv
