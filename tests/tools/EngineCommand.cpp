/*
 * Builds engine command lines and checks their outcomes. RunEngine turns an EngineJob into the
 * engine's argument list and runs it with stderr merged and a timeout. ConvertSilently and
 * ExpectOneLineFailure wrap a run with the expectations for success and for failure.
 */
#include "EngineCommand.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestPaths.h"

namespace orvtest {

std::filesystem::path EngineProgram() { return ToolsDir() / "QuenzorEngine.bin"; }

RunResult RunEngine(const EngineJob& job, std::chrono::seconds timeout) {
  // Each option and its value form one argv element, such as "-i /tmp/a.pdf", so a path with
  // spaces stays inside one argument.
  std::vector<std::string> argv{EngineProgram().string(), "startergui", "-i " + job.input.string(),
                                "-o " + job.output.string(), "-p " + job.password};
  // An empty range leaves out -r altogether.
  if (!job.range.empty()) argv.push_back("-r " + job.range);
  argv.push_back("-f Formatted");
  argv.push_back("-m " + job.images);
  return Run(argv, true, {}, timeout);
}

std::filesystem::path ConvertSilently(const std::filesystem::path& pdf, const std::filesystem::path& folder,
                                      const std::string& images) {
  // Putting images in the name keeps conversions of one PDF with different image settings from
  // overwriting each other.
  const std::filesystem::path out = folder / (pdf.stem().string() + "-" + images + ".doc");
  const RunResult result = RunEngine({pdf, out, kNoPassword, "", images});
  EXPECT_EQ(result.exitCode, 0) << pdf;
  EXPECT_EQ(result.output, "") << pdf;
  return out;
}

void ExpectOneLineFailure(const RunResult& result, const std::string& why) {
  EXPECT_EQ(result.exitCode, 1) << why;
  // The ASSERT stops the check below from running on empty output, where size() - 1 would wrap
  // around.
  ASSERT_FALSE(result.output.empty()) << why;
  // find returns the first newline, which equals the last index only when it is the final
  // character: "bad file\n" gives 8 == 9 - 1.
  EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << why << ": " << result.output;
}

}  // namespace orvtest
