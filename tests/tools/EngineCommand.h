#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "Subprocess.h"

namespace orvtest {

// The engine's stand-in for "no password".
inline constexpr const char* kNoPassword = "----------";

struct EngineJob {
  std::filesystem::path input;
  std::filesystem::path output;
  std::string password = kNoPassword;
  std::string range;
  std::string images = "yes";
};

std::filesystem::path EngineProgram();

// Runs the engine the way the pro edition does: each option and its value as
// one argument, stderr merged into the output. A run past the timeout is
// killed, so a hang fails the test instead of stalling it.
RunResult RunEngine(const EngineJob& job, std::chrono::seconds timeout = std::chrono::seconds(300));

// Converts pdf into folder as <stem>-<images>.doc, EXPECTing a silent run;
// returns the document's path.
std::filesystem::path ConvertSilently(const std::filesystem::path& pdf, const std::filesystem::path& folder,
                                      const std::string& images = "yes");

// EXPECTs the engine's failure: exit 1 and its message on one line.
void ExpectOneLineFailure(const RunResult& result, const std::string& why);

}  // namespace orvtest
