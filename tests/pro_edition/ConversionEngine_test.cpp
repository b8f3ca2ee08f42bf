/*
 * Tests how a finished engine run is judged and that a hanging engine is ended. EngineFailureText
 * turns a run's end kind, code and captured output into the row's failure text, where an empty
 * text means success. RunConversionEngine starts a fake engine from a scratch folder and must give
 * up at its time bound.
 */
#include "ConversionEngine.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "ConversionHostRecorder.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Only an engine that ended by itself with code 0 and printed nothing but
// blanks converted its document.
TEST(ConversionEngine, FailureTextJudgesTheExitAndTheOutput) {
  // Only the not-started text names the program, so the other cases do not depend on this path.
  const std::string program = "/opt/orvandel/QuenzorEngine.bin";
  struct Case {
    TProgramRun run;
    std::string text;
    const char* why;
  };
  // Output that is not all blanks becomes the text however the run ended, even after a kill. Only
  // a silent run gets a composed message naming its exit code or signal.
  const Case cases[] = {
      {{TProgramEnd::Exited, 0, ""}, "", "silent success"},
      {{TProgramEnd::Exited, 0, " \r\n\t\n"}, "", "blanks and line breaks only"},
      {{TProgramEnd::Exited, 1, "Invalid PDF Document\n"}, "Invalid PDF Document\n", "the engine's message"},
      {{TProgramEnd::Exited, 0, "Warning\n"}, "Warning\n", "any text is a failure, whatever the exit"},
      {{TProgramEnd::Exited, 2, "\n"}, "The conversion engine failed (exit code 2) without a message.",
       "a failing exit with nothing to say"},
      {{TProgramEnd::Signalled, SIGSEGV, ""}, "The conversion engine ended abnormally (signal 11) without a message.",
       "a crash"},
      {{TProgramEnd::Signalled, SIGKILL, "yyyy"}, "yyyy", "killed for endless output: the output is the text"},
      {{TProgramEnd::NotStarted, 0, ""}, "The conversion engine could not be started: " + program, "no engine"},
      {{TProgramEnd::TimedOut, 0, ""}, "The conversion engine did not finish in time and was ended.", "a hang"},
  };
  for (const auto& c : cases) EXPECT_EQ(EngineFailureText(c.run, program), c.text) << c.why;
}

// An engine that hangs is ended at the time bound and fails its row.
TEST(ConversionEngine, EngineRunPastItsTimeBoundFails) {
  const auto scratch = orvtest::ScratchDir();
  // The script sleeps 30 seconds, far past the 300 ms bound given below.
  orvtest::WriteFakeEngine(scratch, "sleep 30\n");
  const auto start = std::chrono::steady_clock::now();
  TEngineJob job;
  job.input = "in.pdf";
  job.output = "out.doc";
  const std::string text = RunConversionEngine(job, scratch.string(), std::chrono::milliseconds(300));
  EXPECT_EQ(text, "The conversion engine did not finish in time and was ended.");
  // Ten seconds is a third of the script's sleep, so passing shows that the run was ended rather
  // than waited out, while leaving room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace orv
