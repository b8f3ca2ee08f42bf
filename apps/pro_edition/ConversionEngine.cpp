/*
 * Builds the engine's argument list and standard input from a job, runs the engine through
 * RunProgramForStatus and turns how the run ended into a message, which is empty on success.
 * EngineCommand and EngineFailureText only compute values from their inputs. RunConversionEngine
 * chains them with the program runner and passes the engine's full path, which the not-started
 * message uses.
 */
#include "ConversionEngine.h"

#include <filesystem>

#include "TextHelpers.h"

namespace orv {

namespace {

// The -p value that makes the engine read the password from its standard input line, so the
// password never appears in the argument list.
constexpr char kReadPasswordFromInput[] = "-";

// Name and value form one argument, not two: Option('i', "a.pdf") gives "-i a.pdf".
std::string Option(char name, const std::string& value) { return std::string{'-', name, ' '} + value; }

std::string CrashText(int signal) {
  return "The conversion engine ended abnormally (signal " + std::to_string(signal) + ") without a message.";
}

std::string ExitText(int code) {
  return "The conversion engine failed (exit code " + std::to_string(code) + ") without a message.";
}

}  // namespace

TEngineCommand EngineCommand(const TEngineJob& job) {
  TEngineCommand command;
  const bool withPassword = !job.password.empty();
  // The program is named relative to the working folder, and RunProgramForStatus is given
  // programFolder as that folder.
  command.arguments = {std::string("./") + kEngineProgramName, "startergui", Option('i', job.input),
                       Option('o', job.output), Option('p', withPassword ? kReadPasswordFromInput : kNoPasswordArgument)};
  if (!job.pageRange.empty()) command.arguments.push_back(Option('r', job.pageRange));
  command.arguments.push_back(Option('f', job.formattedWithTabs ? "FormattedWithTabs" : "Formatted"));
  command.arguments.push_back(Option('m', job.includeImages ? "yes" : "no"));
  // The trailing newline ends the single line the engine reads for "-p -".
  if (withPassword) command.standardInput = job.password + "\n";
  return command;
}

std::string EngineFailureText(const TProgramRun& run, const std::string& programPath) {
  switch (run.end) {
    case TProgramEnd::NotStarted: return "The conversion engine could not be started: " + programPath;
    case TProgramEnd::TimedOut: return "The conversion engine did not finish in time and was ended.";
    case TProgramEnd::Signalled:
    case TProgramEnd::Exited: break;
  }
  // Printed text takes priority over the status. A signalled or non-zero run that printed
  // something shows that text, and a run that exited with 0 but printed non-blank text still
  // counts as failed.
  if (!TrimBlanks(run.output).empty()) return run.output;
  if (run.end == TProgramEnd::Signalled) return CrashText(run.status);
  // Only exit code 0 with nothing but blanks printed gives the empty, successful result.
  return run.status == 0 ? std::string() : ExitText(run.status);
}

std::string RunConversionEngine(const TEngineJob& job, const std::string& programFolder,
                                std::chrono::milliseconds timeout) {
  const TEngineCommand command = EngineCommand(job);
  const TProgramRun run = RunProgramForStatus(command.arguments, programFolder, command.standardInput, timeout);
  return EngineFailureText(run, (std::filesystem::path(programFolder) / kEngineProgramName).string());
}

}  // namespace orv
