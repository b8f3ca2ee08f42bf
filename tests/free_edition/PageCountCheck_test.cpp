/*
 * Tests TPageCountCheck against small shell scripts that stand in as pdfi.bin in a scratch folder.
 * Each script answers either from a canned reply or from the password fed to it, so a test can
 * steer the check through page-count parsing, error boxes and the password prompt loop.
 * TDialogScript supplies the scripted answers and records which dialogs were asked for and which
 * boxes were shown. The assertions compare those records with the expected ones. Further tests
 * check how the path and password reach the tool, and that nothing runs for inputs that are not
 * regular files or when no tool folder is given.
 */
#include "PageCountCheck.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestPaths.h"
#include "WindowFixture.h"

namespace orvtest {
namespace {

namespace fs = std::filesystem;
using orv::TBoxKind;

// The fake tool's refusal line; used as a reply, it makes the first run, made without a password,
// look refused, so the check prompts.
constexpr char kPasswordError[] = "Command Line Error: Incorrect password\n";

// A stand-in for pdfi.bin: prints reply.txt, unless given -upw, when only
// the password "right" gives a page count.
fs::path FakeTool(const fs::path& folder, const std::string& reply) {
  // The script cats reply.txt by a relative path, so the cases with a page count pass only when
  // the tool runs with its folder as the working directory.
  WriteFile(folder / "reply.txt", reply);
  WriteFile(folder / "pdfi.bin",
            "#!/bin/sh\n"
            "if [ \"$1\" = -upw ] && [ \"$2\" = - ]; then\n"
            "  IFS= read -r password\n"
            "  if [ \"$password\" = right ]; then echo 'Pages: 7'\n"
            "  else echo 'Command Line Error: Incorrect password'; fi\n"
            "  exit 0\n"
            "fi\n"
            "cat reply.txt\n");
  // Without the execute bits the check could not start the script at all.
  chmod((folder / "pdfi.bin").c_str(), 0755);
  return folder;
}

// One scripted run: the tool's reply, the queued password answers (nullopt stands for Cancel), the
// expected page count and password, the expected order of dialogs and the expected box texts.
struct Case {
  std::string reply;
  std::deque<std::optional<std::string>> passwords;
  std::optional<int> pages;
  std::string password;
  std::vector<std::string> asked;
  std::vector<std::string> boxes;
  const char* why;
};

TEST(PageCountCheck, ReadsTheReportAndAsksForPasswordsWhileTheToolRefuses) {
  const std::string damaged = "Couldn't read PDF header info!\r\nProbably this file is damaged!";
  const std::string wrong = "Wrong password, please try it again!";
  // Trace of the wrong-then-right case: the unprompted run prints the refusal, so a prompt answers
  // wrong; the fake refuses again, a box shows the wrong-password text, a second prompt answers
  // right, and the fake prints Pages: 7.
  const Case cases[] = {
      {"Title: x\nPages:  12 \n", {}, 12, "", {}, {}, "blanks around the number"},
      {"Pages: 3\r\nPages: 5\r\n", {}, 5, "", {}, {}, "the last Pages line wins"},
      {"", {}, std::nullopt, "", {"box"}, {damaged}, "no output at all"},
      {"Title: it's\nPages: 3\nAuthor: O'Neil\n", {}, std::nullopt, "", {"box"}, {damaged},
       "an apostrophe swallows the lines up to the next one"},
      {"Error: Unsupported encryption method\n", {}, std::nullopt, "", {"box"},
       {"Error: Unsupported encryption method"}, "the tool's own reason, not a damaged file"},
      {"sh: 1: ./pdfi.bin: not found\n", {}, std::nullopt, "", {"box"}, {damaged},
       "the shell's message is no reason of the tool's"},
      {"Error: startxref not found\n", {}, std::nullopt, "", {"box"}, {damaged},
       "the reader's inner reason is nothing the user can act on"},
      {kPasswordError, {"right"}, 7, "right", {"password"}, {}, "asked at once, without the error box"},
      {kPasswordError, {"wrong", "right"}, 7, "right", {"password", "box", "password"}, {wrong},
       "the error box comes before the second prompt"},
      {kPasswordError, {std::nullopt}, std::nullopt, "", {"password"}, {}, "Cancel gives up"},
      {kPasswordError, {"  "}, std::nullopt, "", {"password"}, {}, "a blank password gives up"},
      {kPasswordError, {"wrong", std::nullopt}, std::nullopt, "", {"password", "box", "password"}, {wrong},
       "Cancel after a wrong password"},
  };
  fs::path folder = ScratchDir();
  // The fake never reads this file, but the input still has to exist as a regular file.
  WriteFile(folder / "any.pdf", "%PDF-1.4\n");
  for (const auto& c : cases) {
    TDialogScript dialogs;
    dialogs.passwords = c.passwords;
    // FakeTool rewrites reply.txt on each pass, so every case reuses the same folder and script.
    orv::TPageCountCheck check(dialogs, nullptr, FakeTool(folder, c.reply));
    orv::TPageCountResult result = check.Run((folder / "any.pdf").string());
    EXPECT_EQ(result.pageCount, c.pages) << c.why;
    EXPECT_EQ(result.password, c.password) << c.why;
    EXPECT_EQ(dialogs.asked, c.asked) << c.why;
    EXPECT_EQ(dialogs.Texts(), c.boxes) << c.why;
  }
}

TEST(PageCountCheck, PasswordAndPathReachTheToolAsSingleArguments) {
  fs::path folder = ScratchDir();
  // Asks for a password when run without one; records the arguments of each run.
  // The password arrives on standard input, where no other user can read it.
  WriteFile(folder / "pdfi.bin",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n"
            "if [ \"$#\" = 1 ]; then echo 'Command Line Error: Incorrect password'; exit; fi\n"
            "IFS= read -r password; printf '%s\\n' \"$password\" > input.txt; echo 'Pages: 2'\n");
  chmod((folder / "pdfi.bin").c_str(), 0755);
  TDialogScript dialogs;
  // Spaces, a semicolon, a command substitution and both quote kinds: any shell parsing of the
  // password would change what input.txt records.
  dialogs.passwords = {std::string("a b;$(touch x) \"'")};
  std::string pdf = (folder / "my \"odd\" file.pdf").string();
  WriteFile(pdf, "%PDF-1.4\n");
  orv::TPageCountResult result = orv::TPageCountCheck(dialogs, nullptr, folder).Run(pdf);
  EXPECT_EQ(result.pageCount, 2);
  // The arguments come out one per line, so the path with quotes and spaces arrived as a single
  // argument after -upw and -.
  EXPECT_EQ(ReadFile(folder / "args.txt"), "-upw\n-\n" + pdf + "\n");
  EXPECT_EQ(ReadFile(folder / "input.txt"), "a b;$(touch x) \"'\n");
  // A missing x shows that the command substitution inside the password never ran.
  EXPECT_FALSE(fs::exists(folder / "x"));
}

// A FIFO would keep the tool waiting for a writer, and the window with it.
TEST(PageCountCheck, InputsThatAreNotRegularFilesRunNothing) {
  fs::path folder = ScratchDir();
  WriteFile(folder / "pdfi.bin", "#!/bin/sh\ntouch ran.txt\necho 'Pages: 1'\n");
  chmod((folder / "pdfi.bin").c_str(), 0755);
  ASSERT_EQ(mkfifo((folder / "fifo.pdf").c_str(), 0600), 0);
  fs::create_directory(folder / "folder.pdf");
  // A FIFO, a directory and /dev/zero all exist, but none of them is a regular file.
  for (const fs::path& input : {folder / "fifo.pdf", folder / "folder.pdf", fs::path("/dev/zero")}) {
    TDialogScript dialogs;
    orv::TPageCountResult result = orv::TPageCountCheck(dialogs, nullptr, folder).Run(input.string());
    EXPECT_FALSE(result.pageCount) << input;
    EXPECT_EQ(dialogs.boxes.size(), 1u) << input << ": the file counts as unreadable";
  }
  // The script touches ran.txt first, so its absence shows that no input started the tool.
  EXPECT_FALSE(fs::exists(folder / "ran.txt"));
}

TEST(PageCountCheck, WithoutAToolFolderNothingRunsAndTheFileCountsAsUnreadable) {
  TDialogScript dialogs;
  orv::TPageCountResult result = orv::TPageCountCheck(dialogs, nullptr, {}).Run("/no/such.pdf");
  EXPECT_FALSE(result.pageCount);
  // With an empty tool folder the check still ends with exactly one box, and that box must be a
  // warning.
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].kind, TBoxKind::Warning);
}

}  // namespace
}  // namespace orvtest
