#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "ExecuteCMD.h"
#include "Limits.h"

// The contract with the outside conversion engine "QuenzorEngine.bin", which
// the pro edition runs once per document from its program folder (also the
// engine's working folder): an argument list, never a shell line, and a
// verdict read from how the engine ended and what it printed.
namespace orv {

inline constexpr char kEngineProgramName[] = "QuenzorEngine.bin";
// What the engine reads as "no password".
inline constexpr char kNoPasswordArgument[] = "----------";

struct TEngineJob {
  std::string input;
  std::string output;
  std::string password;   // trimmed; empty for none
  std::string pageRange;  // trimmed; empty for every page
  bool formattedWithTabs = false;
  bool includeImages = true;
};

// One run for RunProgramForStatus: its arguments and its standard input.
struct TEngineCommand {
  std::vector<std::string> arguments;
  std::string standardInput;
};

// "startergui", then each option with its value as one argument ("-i <path>"),
// "-r" only with a page range. A password travels as the line on standard
// input ("-p -"), out of the process list, so one spelled like the
// no-password marker stays a password; none is the marker.
TEngineCommand EngineCommand(const TEngineJob& job);

// Empty when the engine converted the document: it ended by itself with
// code 0 and printed nothing but blanks. Otherwise the text to show: what
// the engine printed, or, when it printed nothing, why its run failed (not
// started, crashed, a failing exit code, past its time).
std::string EngineFailureText(const TProgramRun& run, const std::string& programPath);

// Runs the engine of programFolder on the job and waits for it; the result
// is EngineFailureText's.
std::string RunConversionEngine(const TEngineJob& job, const std::string& programFolder,
                                std::chrono::milliseconds timeout = std::chrono::milliseconds(limits::kEngineRunTimeoutMs));

}  // namespace orv
