#include "ExecuteCMD.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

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

// Files the caller has open, with or without close-on-exec, stay its own:
// the child lists the descriptors of its shell and finds the standard three.
TEST(ExecuteCMD, ProgramInheritsOnlyTheStandardDescriptors) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "open.pdf", "%PDF-1.4\n");
  int file = open((folder / "open.pdf").c_str(), O_RDONLY);
  int ends[2];
  ASSERT_GE(file, 0);
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(RunConsoleCommand("ls /proc/$$/fd", ""), "0\n1\n2\n");
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "ls /proc/$$/fd"}, "", "input\n"), "0\n1\n2\n") << "with a standard input";
  close(file);
  close(ends[0]);
  close(ends[1]);
}

TEST(ExecuteCMD, StandardInputCarriesTheGivenTextThenItsEnd) {
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "cat; echo end"}, "", "two\nlines\n"), "two\nlines\nend\n");
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "cat; echo end"}, "", ""), "end\n") << "no text: nothing to read";
}

// The exit is told apart from the output: a crash or a failing exit with
// nothing printed is not a silent success.
TEST(ExecuteCMD, StatusVariantReportsHowTheProgramEnded) {
  auto folder = orvtest::ScratchDir();
  struct Case {
    std::vector<std::string> arguments;
    std::string folder;
    TProgramEnd end;
    int status;
    std::string output;
    const char* why;
  };
  const Case cases[] = {
      {{"/bin/sh", "-c", "echo fine"}, "", TProgramEnd::Exited, 0, "fine\n", "success"},
      {{"/bin/sh", "-c", "exit 3"}, "", TProgramEnd::Exited, 3, "", "a failing exit, silent"},
      {{"/bin/sh", "-c", "echo bad; exit 1"}, "", TProgramEnd::Exited, 1, "bad\n", "a failing exit with text"},
      {{"/bin/sh", "-c", "kill -SEGV $$"}, "", TProgramEnd::Signalled, SIGSEGV, "", "a crash"},
      {{"/bin/sh", "-c", "echo half; kill -ABRT $$"}, "", TProgramEnd::Signalled, SIGABRT, "half\n", "an abort"},
      {{"no-such-program-orvandel"}, "", TProgramEnd::NotStarted, 0, "", "missing program"},
      {{"true"}, (folder / "missing").string(), TProgramEnd::NotStarted, 0, "", "missing working folder"},
  };
  for (const auto& c : cases) {
    TProgramRun run = RunProgramForStatus(c.arguments, c.folder, {}, std::chrono::seconds(20));
    EXPECT_EQ(run.end, c.end) << c.why;
    EXPECT_EQ(run.status, c.status) << c.why;
    EXPECT_EQ(run.output, c.output) << c.why;
  }
  TProgramRun late = RunProgramForStatus({"/bin/sh", "-c", "echo x; sleep 30"}, "", {}, std::chrono::milliseconds(300));
  EXPECT_EQ(late.end, TProgramEnd::TimedOut);
  EXPECT_EQ(late.output, "") << "a run past its bound gives nothing, as RunProgram does";
}

// Gone, or a zombie left to a parent that does not reap (pid 1 in a container).
// A busy machine may take its time to end a killed process: waits up to 20 s.
bool IsEnded(const std::string& procFolder) {
  for (int i = 0; i < 1000; ++i) {
    std::error_code ignored;
    if (!std::filesystem::exists(procFolder, ignored)) return true;
    std::string stat = orvtest::ReadFile(procFolder + "/stat");
    size_t close = stat.rfind(')');
    if (close != std::string::npos && stat.compare(close, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A program that never ends (a FIFO it waits on, a hang) counts as a failed
// run once its time is up, and is ended with what it started. The short
// bound is what is tested; how far a program got before it is judged by what
// it left, not by how fast the machine started it.
TEST(ExecuteCMD, ProgramPastItsTimeBoundIsEndedAndGivesNothing) {
  auto folder = orvtest::ScratchDir();
  ASSERT_EQ(mkfifo((folder / "x.pdf").c_str(), 0600), 0);
  const std::chrono::milliseconds bound(300);
  struct {
    std::vector<std::string> arguments;
    const char* why;
  } cases[] = {
      {{"/bin/sh", "-c", "echo started; cat x.pdf"}, "waits on a FIFO after printing"},
      {{"/bin/sh", "-c", "exec >/dev/null 2>&1; sleep 30"}, "closes its output, then runs on"},
  };
  for (const auto& c : cases) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RunProgram(c.arguments, folder.string(), {}, bound), "") << c.why;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.why;
  }
  // A child of its own: a run ended before the shell named its child (the
  // name appears whole, by a rename) says nothing about the child, so the
  // bound doubles until one did.
  const std::vector<std::string> parent = {"/bin/sh", "-c", "sleep 30 & echo $! > child.tmp && mv child.tmp child.txt; wait"};
  for (auto childBound = bound; !std::filesystem::exists(folder / "child.txt"); childBound *= 2) {
    ASSERT_LT(childBound, std::chrono::minutes(1)) << "the shell never started its child";
    EXPECT_EQ(RunProgram(parent, folder.string(), {}, childBound), "") << "waits on a child of its own";
  }
  const std::string sleeper = "/proc/" + std::to_string(std::stoi(orvtest::ReadFile(folder / "child.txt")));
  EXPECT_TRUE(IsEnded(sleeper)) << "the program's own child is ended with it";
  EXPECT_EQ(RunProgram({"/bin/sh", "-c", "echo quick"}, "", {}, std::chrono::seconds(20)), "quick\n")
      << "a bound does not spoil a run that ends within it";
}

}  // namespace
}  // namespace orv
