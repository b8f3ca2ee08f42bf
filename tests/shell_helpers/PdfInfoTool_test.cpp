/*
 * Tests how the info tool's command is built and how its reply is read. CutReplyLines splits the
 * tool's output into items, and ReadPdfInfoReply looks through them for a password error, a page
 * count and an encryption error. PdfInfoCommand builds the argument list and standard input that
 * RunProgram takes. The last test runs a script named like the tool through RunProgram to see what
 * actually arrives.
 */
#include "PdfInfoTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ExecuteCMD.h"
#include "TestPaths.h"

namespace orv {
namespace {

using Lines = std::vector<std::string>;

// Any run of CR and LF ends an item, and empty items are dropped. A quote groups text only when a
// later quote of the same kind pairs with it. Inside such a run, line ends are kept and the other
// quote kind is plain; an unpaired quote is ordinary text.
TEST(PdfInfoTool, CutsTheReplyIntoLines) {
  struct Case {
    const char* reply;
    Lines expected;
    const char* why;
  };
  const Case cases[] = {
      {"a\r\nb\n\n\rc", {"a", "b", "c"}, "runs of CR and LF give no empty items"},
      {"\r\n\r\n", {}, "only line ends"},
      {"", {}, "empty reply"},
      {"  x  \n", {"  x  "}, "items are not trimmed"},
      {"Title: 'one\ntwo'\nPages: 3", {"Title: 'one\ntwo'", "Pages: 3"}, "a quoted run keeps its line end"},
      {"say \"hi\"\r\nnext", {"say \"hi\"", "next"}, "quotes stay part of the item"},
      {"a\"b'c\"\nd", {"a\"b'c\"", "d"}, "a quote of the other kind inside a run is plain"},
      {"Title: Bob's file\nPages: 3\n", {"Title: Bob's file", "Pages: 3"}, "a quote with no partner is plain text"},
      {"x\"\ny'\nz", {"x\"", "y'", "z"}, "two kinds, each without partner"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutReplyLines(c.reply), c.expected) << c.why;
}

// The password error counts only as the exact first line, and it then suppresses the count. The
// count comes from the last Pages: line holding a plain non-negative int, and unreadable ones are
// skipped. Paired apostrophes across lines hide the Pages line between them. encryptionError is
// the first line beginning with Error: Unsupported encryption method, trimmed.
TEST(PdfInfoTool, ReadsThePasswordErrorTheLastPagesLineAndAnEncryptionError) {
  struct Case {
    const char* reply;
    bool passwordRequired;
    std::optional<int> pageCount;
    const char* why;
    const char* encryptionError = "";
  };
  const Case cases[] = {
      {"Title:          Report\nProducer:       x\nPages:          12\nEncrypted:      no\n", false, 12,
       "usual report"},
      {"Pages: 2\nPages: 5\n", false, 5, "the last Pages line wins"},
      {"   Pages:   7   \r\n", false, 7, "blanks around the line and the number"},
      {"Command Line Error: Incorrect password\n", true, std::nullopt, "password error on the first line"},
      {"Command Line Error: Incorrect password\nPages: 3\n", true, std::nullopt, "no count once a password is due"},
      {"Title: x\nCommand Line Error: Incorrect password\n", false, std::nullopt, "the error only counts first"},
      {" Command Line Error: Incorrect password\n", false, std::nullopt, "the error line must match exactly"},
      {"pages: 3\n", false, std::nullopt, "the label's letter case is as written"},
      {"Pages: 3x\n", false, std::nullopt, "trailing letters: not a number"},
      {"Pages: abc\n", false, std::nullopt, "letters"},
      {"Pages:\n", false, std::nullopt, "no value"},
      {"Pages: -2\n", false, std::nullopt, "no negative page count"},
      {"Pages: 99999999999\n", false, std::nullopt, "too large for a count"},
      {"Pages: 5\nPages: many\n", false, 5, "an unreadable Pages line is passed over"},
      {"Title: Bob's report\nPages: 4\n", false, 4, "a lone apostrophe in the title does not swallow the count"},
      {"Title: Bob's report\nPages: 4\nAuthor: O'Neil\n", false, std::nullopt,
       "two apostrophes still make a run over the lines between"},
      {"sh: 1: ./pdfi.bin: not found\n", false, std::nullopt, "the shell's own message when the tool is missing"},
      {"", false, std::nullopt, "no output"},
      {"Error: Unsupported encryption method: only RC4\n", false, std::nullopt, "the tool's reason",
       "Error: Unsupported encryption method: only RC4"},
      {"Error: startxref not found\nError: Unsupported encryption method \r\nError: Unsupported encryption method 2\n",
       false, std::nullopt, "the first encryption line, trimmed; the reader's inner reason is no such line",
       "Error: Unsupported encryption method"},
      {"Error: File Not Found\n", false, std::nullopt, "no encryption line"},
      {"Title: Error: none\nPages: 2\n", false, 2, "the label must begin the line"},
      {"error: lower case\n", false, std::nullopt, "the label's letter case is as written"},
  };
  for (const auto& c : cases) {
    TPdfInfoReply reply = ReadPdfInfoReply(c.reply);
    EXPECT_EQ(reply.passwordRequired, c.passwordRequired) << c.why;
    EXPECT_EQ(reply.pageCount, c.pageCount) << c.why;
    EXPECT_EQ(reply.encryptionError, c.encryptionError) << c.why;
  }
}

// The password never appears among the arguments, which every user may read.
TEST(PdfInfoTool, CommandFormsAreArgumentListsWithThePasswordOnStandardInput) {
  // With a password, the arguments gain -upw - and the password plus a newline goes to standard
  // input. The path is always last, with ./ in front when it starts with a dash.
  struct {
    std::string path, password;
    Lines arguments;
    std::string input;
    const char* why;
  } cases[] = {
      {"/docs/a b.pdf", "", {"./pdfi.bin", "/docs/a b.pdf"}, "", "no password"},
      {"/docs/a b.pdf", "pa ss&x", {"./pdfi.bin", "-upw", "-", "/docs/a b.pdf"}, "pa ss&x\n", "a password"},
      {"-upw.pdf", "", {"./pdfi.bin", "./-upw.pdf"}, "", "a path is never an option"},
  };
  for (const auto& c : cases) {
    TPdfInfoCommand command = PdfInfoCommand(c.path, c.password);
    EXPECT_EQ(command.arguments, c.arguments) << c.why;
    EXPECT_EQ(command.standardInput, c.input) << c.why;
  }
}

// The fuzz target's seeds are real-shaped reports; they must read as meant.
TEST(PdfInfoTool, FuzzSeedsReadAsMeant) {
  // The seeds are read from the source tree, so these files and the parser must stay in step.
  auto seeds = orvtest::SourceDir() / "fuzz" / "seeds" / "PdfInfoTool";
  EXPECT_EQ(ReadPdfInfoReply(orvtest::ReadFile(seeds / "report.txt")).pageCount, 12);
  EXPECT_TRUE(ReadPdfInfoReply(orvtest::ReadFile(seeds / "password.txt")).passwordRequired);
}

// A stand-in tool in a program folder that echoes its arguments, one a line,
// beside a program "x" that must never run.
TEST(PdfInfoTool, PasswordAndPathReachTheToolIntact) {
  auto folder = orvtest::ScratchDir();
  // The script echoes each argument in angle brackets. When the second argument is -, it also
  // reads one input line and echoes it in square brackets.
  orvtest::WriteFile(folder / "pdfi.bin",
                     "#!/bin/sh\nfor a; do printf '<%s>\\n' \"$a\"; done\n"
                     "if [ \"$2\" = - ]; then IFS= read -r p; printf '[%s]\\n' \"$p\"; fi\n");
  // ran-x appears only if something runs x from the working folder, for example a shell acting on
  // the & in the path.
  orvtest::WriteFile(folder / "x", "#!/bin/sh\ntouch ran-x\n");
  chmod((folder / "pdfi.bin").c_str(), 0755);
  chmod((folder / "x").c_str(), 0755);
  const std::string path = (folder / "it's \"mine\" & yours.pdf").string();
  const std::string password = "pa ss&x \"q\" 'r' $HOME";
  auto run = [&](const TPdfInfoCommand& command) {
    return RunProgram(command.arguments, folder.string(), command.standardInput);
  };
  // Quotes, spaces, & and $HOME in both the path and the password must arrive literally, and the
  // password never appears as an argument.
  EXPECT_EQ(run(PdfInfoCommand(path, password)), "<-upw>\n<->\n<" + path + ">\n[" + password + "]\n");
  EXPECT_EQ(run(PdfInfoCommand(path, "")), "<" + path + ">\n");
  EXPECT_FALSE(std::filesystem::exists(folder / "ran-x"));
}

}  // namespace
}  // namespace orv
