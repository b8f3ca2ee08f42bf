#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

struct RunResult {
  int exitCode = -1;   // -1 unless the program exited by itself
  int signal = 0;      // the signal that ended it, 0 when it exited
  bool timedOut = false;
  std::string output;  // stdout only
};

// Runs a program with an argument list (no shell); stderr is discarded
// unless mergeStderr is set. With a timeout the program runs in its own
// process group, and the whole group is killed when the time is up, so a
// hang ends the run instead of the test.
RunResult Run(const std::vector<std::string>& argv, bool mergeStderr = false,
              const std::filesystem::path& workDir = {},
              std::chrono::milliseconds timeout = std::chrono::milliseconds::zero());

// Runs a program that shows a text and then waits (a box offscreen waiting
// for a click) until its output, stderr merged, holds text; then, or at the
// timeout, its process group is killed (timedOut is set either way). The
// timeout only ends a program that never shows the text.
RunResult RunUntilOutput(const std::vector<std::string>& argv, const std::string& text,
                         std::chrono::milliseconds timeout = std::chrono::minutes(2));

// True when the program is on PATH; tests that need a peer tool skip without
// it, and fail where peers are required (PeerRequirement.h).
bool HaveTool(const std::string& program);

}  // namespace orvtest
