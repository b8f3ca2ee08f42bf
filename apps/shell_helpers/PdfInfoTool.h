#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The contract with the outside PDF information tool "pdfi.bin", which the
// free edition runs (from its program folder, as working folder) to learn a
// file's page count: two command forms, a first-line password error and a
// "Pages:" line in its report.
namespace orv {

// One run of the tool for RunProgram: its arguments and its standard input.
struct TPdfInfoCommand {
  std::vector<std::string> arguments;
  std::string standardInput;
};

// pdfi.bin "<path>", or pdfi.bin -upw - "<path>" with the password as the
// line on its standard input when a password is given: no other user can
// read it from the process list. The password and the path reach the tool
// intact, whatever blanks, quotes or shell characters they hold.
TPdfInfoCommand PdfInfoCommand(const std::string& pdfPath, const std::string& password);

// Cuts the report into items at CR and LF, never giving an empty item. A
// double or single quote opens a run up to the next quote of its kind, within
// which line ends do not cut; a quote with no partner is plain text.
std::vector<std::string> CutReplyLines(std::string_view reply);

struct TPdfInfoReply {
  bool passwordRequired = false;  // the first line is the password error
  std::optional<int> pageCount;   // from the last usable "Pages:" line
  // The tool's line saying the file's encryption is one it cannot read,
  // trimmed; empty for none. The user can act on that line (remove the
  // encryption, or use the pro edition), not on a parser's inner reason.
  std::string encryptionError;
};

// Reads the tool's whole report. A "Pages:" line whose value is not a
// decimal page count is passed over as if it were not there.
TPdfInfoReply ReadPdfInfoReply(std::string_view reply);

}  // namespace orv
