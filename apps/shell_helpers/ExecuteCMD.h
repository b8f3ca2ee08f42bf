#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "Limits.h"

// Runs an outside program and returns everything it printed. Both forms
// block the calling thread until the program (and every descendant holding
// its output) has finished; they never throw.
//
// Output contract: standard output and standard error arrive merged, in the
// order the program writes them; standard input is /dev/null; NUL bytes are
// dropped; at most orv::limits::kMaxCommandOutput bytes are kept, and a
// program that prints more is killed with its process group. The exit code
// is not reported (RunProgramForStatus reports it). A program that cannot be started (missing program,
// missing working folder) gives the empty string, and so does one that runs
// past its time bound (orv::limits::kToolRunTimeoutMs), which is killed with
// its process group. An empty working folder means the caller's own. The
// program inherits no open file but its standard three.
namespace orv {

// The command text is read by /bin/sh -c in the working folder, so it may use
// redirection and quoting. As in any POSIX shell, a bare program name is
// searched on PATH only: "./name" runs one from the working folder. Never
// build the text from a file name, a password or other outside text: use
// RunProgram for that.
std::string RunConsoleCommand(const std::string& commandLine, const std::string& workFolder);

// Runs the program arguments[0] with the arguments as given, without a shell.
// A name without '/' is searched on PATH; "./name" is taken from the
// working folder. A non-empty standardInput is what the program reads on its
// standard input (a few KiB at most: a pipe holds it whole), then the end.
std::string RunProgram(const std::vector<std::string>& arguments, const std::string& workFolder,
                       const std::string& standardInput = {},
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(limits::kToolRunTimeoutMs));

// How a run of RunProgramForStatus ended.
enum class TProgramEnd {
  Exited,      // status holds the exit code
  Signalled,   // status holds the signal (SIGKILL also for output past the limit)
  NotStarted,  // missing or unusable program or working folder
  TimedOut,    // ended with its process group at the time bound
};

struct TProgramRun {
  TProgramEnd end = TProgramEnd::NotStarted;
  int status = 0;
  std::string output;  // empty when not started or timed out
};

// RunProgram for callers that judge the exit as well as the output. A child
// that someone else reaped first (the status is lost) reads as exit code 0.
TProgramRun RunProgramForStatus(const std::vector<std::string>& arguments, const std::string& workFolder,
                                const std::string& standardInput, std::chrono::milliseconds timeout);

// A path as an operand of an argument list: a path that starts with '-'
// would be read as an option, so it gets a "./" in front.
std::string AsOperand(const std::string& path);

}  // namespace orv
