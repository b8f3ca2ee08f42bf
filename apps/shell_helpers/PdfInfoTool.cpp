/*
 * Builds the argument list and input for the bundled PDF info program and reads its reply. The
 * reply is cut into lines that keep quoted spans whole, then scanned for the password error, the
 * page count and an encryption error.
 */
#include "PdfInfoTool.h"

#include <charconv>

#include "ExecuteCMD.h"
#include "TextHelpers.h"

namespace orv {

namespace {

constexpr char kPdfInfoProgram[] = "./pdfi.bin";
constexpr char kPasswordError[] = "Command Line Error: Incorrect password";
constexpr std::string_view kPagesLabel = "Pages:";
constexpr std::string_view kEncryptionError = "Error: Unsupported encryption method";

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::optional<int> ReadPageCount(std::string_view line) {
  line = TrimBlanks(line);
  if (!line.starts_with(kPagesLabel)) return std::nullopt;
  std::string_view digits = TrimBlanks(line.substr(kPagesLabel.size()));
  // A leading digit is required, so "-3" is refused even though from_chars would read it.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
  int count = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return count;
}

}  // namespace

// With a password the program gets "-upw -" and the password on its standard input, followed by a
// newline, so the password never appears in the argument list.
TPdfInfoCommand PdfInfoCommand(const std::string& pdfPath, const std::string& password) {
  if (password.empty()) return {{kPdfInfoProgram, AsOperand(pdfPath)}, {}};
  return {{kPdfInfoProgram, "-upw", "-", AsOperand(pdfPath)}, password + "\n"};
}

std::vector<std::string> CutReplyLines(std::string_view reply) {
  std::vector<std::string> lines;
  std::string item;
  for (size_t i = 0; i < reply.size(); ++i) {
    char c = reply[i];
    if (IsLineEnd(c)) {
      if (!item.empty()) lines.push_back(std::move(item));
      item.clear();
      continue;
    }
    // A quote with a matching one later is copied up to that match unchanged, line ends included:
    // "Title: \"a\nb\"\nPages: 3" gives two lines. An unmatched quote is an ordinary character.
    size_t partner = c == '"' || c == '\'' ? reply.find(c, i + 1) : std::string_view::npos;
    if (partner != std::string_view::npos) {
      item.append(reply.substr(i, partner - i + 1));
      i = partner;
    } else {
      item += c;
    }
  }
  if (!item.empty()) lines.push_back(std::move(item));
  return lines;
}

TPdfInfoReply ReadPdfInfoReply(std::string_view reply) {
  TPdfInfoReply result;
  std::vector<std::string> lines = CutReplyLines(reply);
  // Checked on the first line only; once it matches, nothing else is read.
  if (!lines.empty() && lines.front() == kPasswordError) {
    result.passwordRequired = true;
    return result;
  }
  for (const auto& line : lines) {
    if (auto count = ReadPageCount(line)) result.pageCount = count;
    const std::string_view trimmed = TrimBlanks(line);
    if (result.encryptionError.empty() && trimmed.starts_with(kEncryptionError)) result.encryptionError = trimmed;
  }
  return result;
}

}  // namespace orv
