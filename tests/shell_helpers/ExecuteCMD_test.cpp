#include "ExecuteCMD.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "Limits.h"
#include "TestPaths.h"

namespace orv {
namespace {

TEST(ExecuteCMD, StandardErrorArrivesInterleavedWithStandardOutput) {
  EXPECT_EQ(RunConsoleCommand("echo out1; echo err1 >&2; echo out2; echo err2 >&2", ""), "out1\nerr1\nout2\nerr2\n");
}

TEST(ExecuteCMD, OutputLargerThanThePipeIsReadToTheEnd) {
  std::string output = RunConsoleCommand("head -c 102400 /dev/zero | tr '\\0' a; echo end >&2", "");
  ASSERT_EQ(output.size(), 102400u + 4);
  EXPECT_EQ(std::count(output.begin(), output.end(), 'a'), 102400);
  EXPECT_TRUE(output.ends_with("end\n"));
}

TEST(ExecuteCMD, RunsInTheWorkingFolderWithNoInput) {
  auto folder = orvtest::ScratchDir();
  EXPECT_EQ(RunConsoleCommand("pwd", folder.string()), folder.string() + "\n");
  // A command that reads its input must see end of input, not wait for a user.
  EXPECT_EQ(RunConsoleCommand("read line; echo \"[$line]\"", folder.string()), "[]\n");
  orvtest::WriteFile(folder / "tool", "#!/bin/sh\necho from the folder\n");
  chmod((folder / "tool").c_str(), 0755);
  EXPECT_EQ(RunProgram({"./tool"}, folder.string()), "from the folder\n");
}

TEST(ExecuteCMD, StartFailuresAndSilenceGiveEmptyText) {
  auto missingFolder = (orvtest::ScratchDir() / "no" / "such" / "folder").string();
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    const char* why;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "echo never"}, missingFolder, "missing working folder"},
      {{"echo", "never"}, missingFolder, "missing working folder, program form"},
      {{"no-such-program-orvandel"}, "", "missing program"},
      {{"./no-such-program"}, "/", "missing program in the working folder"},
      {{}, "", "no program at all"},
      {{"true"}, "", "a program that prints nothing"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunProgram(c.arguments, c.folder), "") << c.why;
  EXPECT_EQ(RunConsoleCommand("echo never", missingFolder), "") << "missing working folder, shell form";
}

TEST(ExecuteCMD, ShellReportsAnUnknownCommandInTheOutput) {
  EXPECT_NE(RunConsoleCommand("no-such-program-orvandel", "").find("not found"), std::string::npos);
}

TEST(ExecuteCMD, ArgumentsReachTheProgramIntact) {
  const std::vector<std::string> hostile = {"pa ss&x", "a\"b'c", "$(touch pwned)", "; rm -rf x", "-n", ""};
  std::vector<std::string> arguments = {"printf", "[%s]"};
  arguments.insert(arguments.end(), hostile.begin(), hostile.end());
  auto folder = orvtest::ScratchDir();
  EXPECT_EQ(RunProgram(arguments, folder.string()), "[pa ss&x][a\"b'c][$(touch pwned)][; rm -rf x][-n][]");
  EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
}

TEST(ExecuteCMD, NulBytesAreDroppedAndTheRestKept) {
  EXPECT_EQ(RunConsoleCommand("printf 'a\\000b\\000\\000c\\n'", ""), "abc\n");
}

TEST(ExecuteCMD, EndlessOutputStopsAtTheLimitAndEndsTheProgram) {
  // The pipeline's second program is killed with the first: both hold the pipe.
  std::string output = RunConsoleCommand("yes | cat", "");
  EXPECT_EQ(output.size(), limits::kMaxCommandOutput);
  EXPECT_TRUE(output.starts_with("y\ny\n"));
}

TEST(ExecuteCMD, OperandPathsNeverLookLikeOptions) {
  EXPECT_EQ(AsOperand("-upw.pdf"), "./-upw.pdf");
  EXPECT_EQ(AsOperand("/tmp/-x.pdf"), "/tmp/-x.pdf");
  EXPECT_EQ(AsOperand("a-b.pdf"), "a-b.pdf");
}

}  // namespace
}  // namespace orv
