// The runner the end-to-end tests judge programs by: how a program ended
// (exit code, signal, timeout) must come back exactly, and a timeout must
// end the whole process group so that no hang outlives the test.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "Subprocess.h"

namespace {

using namespace std::chrono_literals;

TEST(Subprocess, ReportsHowTheProgramEnded) {
  struct {
    std::vector<std::string> argv;
    int exitCode;
    int signal;
    bool timedOut;
    std::string output;
  } cases[] = {
      {{"sh", "-c", "echo done"}, 0, 0, false, "done\n"},
      {{"sh", "-c", "echo partial; exit 3"}, 3, 0, false, "partial\n"},
      {{"sh", "-c", "kill -SEGV $$"}, -1, SIGSEGV, false, ""},
      {{"sh", "-c", "echo started; sleep 30"}, -1, SIGKILL, true, "started\n"},
      // A child that keeps the output open after its parent is gone.
      {{"sh", "-c", "sleep 30 & echo forked"}, 0, 0, true, "forked\n"},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = orvtest::Run(c.argv, false, {}, 500ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << c.argv.back();
    EXPECT_EQ(result.exitCode, c.exitCode) << c.argv.back();
    EXPECT_EQ(result.signal, c.signal) << c.argv.back();
    EXPECT_EQ(result.timedOut, c.timedOut) << c.argv.back();
    EXPECT_EQ(result.output, c.output) << c.argv.back();
  }
}

TEST(Subprocess, WithoutATimeoutWaitsForTheProgram) {
  const auto result = orvtest::Run({"sh", "-c", "sleep 1; echo late"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.output, "late\n");
}

}  // namespace
