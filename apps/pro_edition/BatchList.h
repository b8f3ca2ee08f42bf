#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The batch list's row values and its list files.
namespace orv {

// A row's status, kept as its small image's index: the odd value is the same
// state for a row opened with a password.
enum class ItemStatus : int {
  Waiting = 0,
  WaitingWithPassword = 1,
  Converting = 2,
  ConvertingWithPassword = 3,
  Successful = 4,
  SuccessfulWithPassword = 5,
  Unsuccessful = 6,
  UnsuccessfulWithPassword = 7,
};
inline constexpr int kItemStatusCount = 8;

// The waiting status of a row that has (or has not) a password.
ItemStatus WaitingStatus(bool withPassword);
// The state without the password distinction: Waiting, Converting, Successful or Unsuccessful.
ItemStatus BaseStatus(ItemStatus status);

// "1023", "1 KB" ... "1024 KB", "1 MB": whole units, halves to even.
std::string SizeText(uint64_t bytes);

// Whether the file name ends in ".pdf", in any letter case.
bool HasPdfExtension(std::string_view path);

// The list file: one path a line, each ended by CR LF, the last one too.
std::string ListFileText(const std::vector<std::string>& paths);
// Its lines, ended by CR LF, LF or CR; empty lines stay (the reading job skips them).
std::vector<std::string> ListFileLines(std::string_view text);
// The name a chosen save name gets: ".lst" appended unless it ends so already, trimmed.
std::string ListFileName(const std::string& chosen);

// Why a path cannot be read as a file ("no such file", "a folder, not a
// file", ...); empty for a regular file the user may read.
std::string UnreadableFileReason(const std::filesystem::path& path);

// path + the box text of a file whose PDF header could not be read.
std::string DamagedFileText(const std::string& path);

// The prompt of the query for the page range of the row of path.
std::string PageRangePrompt(const std::string& path);

// The PDF files of a folder (not its subfolders), skipping hidden ones, sorted
// by name without regard to letter case.
std::vector<std::string> PdfFilesOfFolder(const std::filesystem::path& folder);

}  // namespace orv
