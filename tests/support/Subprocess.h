#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvtest {

struct RunResult {
  int exitCode = -1;
  std::string output;  // stdout only
};

// Runs a program with an argument list (no shell); stderr is discarded
// unless mergeStderr is set.
RunResult Run(const std::vector<std::string>& argv, bool mergeStderr = false,
              const std::filesystem::path& workDir = {});

// True when the program is on PATH; tests that need a peer tool skip without it.
bool HaveTool(const std::string& program);

}  // namespace orvtest
