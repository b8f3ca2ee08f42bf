// The fuzz step's verdict: scripts/fuzz.sh must fail the run for any target
// that did not pass, however its job ended. The script runs in a tree of its
// own with stand-in fuzzers and a cmake that builds nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

void WriteProgram(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  orvtest::WriteFile(path, "#!/bin/sh\n" + body + "\n");
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// A tree with the script and what it sources, three targets and a stand-in cmake; every fuzzer
// passes unless the case gives the middle one another body.
fs::path MakeTree(const std::string& middleFuzzer) {
  const fs::path root = orvtest::ScratchDir();
  fs::create_directories(root / "scripts");
  fs::create_directories(root / "fuzz");
  for (const char* script : {"fuzz.sh", "compiler-cache.sh"})
    fs::copy_file(orvtest::SourceDir() / "scripts" / script, root / "scripts" / script);
  WriteProgram(root / "bin" / "cmake", "exit 0");
  for (const char* name : {"first", "middle", "last"}) {
    orvtest::WriteFile(root / "fuzz" / (std::string(name) + "_fuzz.cpp"), "");
    const bool isMiddle = std::string(name) == "middle";
    WriteProgram(root / "build-fuzz" / "fuzz" / (std::string(name) + "_fuzz"), isMiddle ? middleFuzzer : "exit 0");
  }
  return root;
}

orvtest::RunResult RunScript(const fs::path& root) {
  const std::string path = (root / "bin").string() + ":" + std::getenv("PATH");
  return orvtest::Run({"env", "PATH=" + path, "FUZZ_JOBS=2", "bash", (root / "scripts" / "fuzz.sh").string(), "--runs",
                       "3"},
                      true);
}

TEST(FuzzScript, FailsTheRunForEveryTargetThatDidNotPass) {
  struct {
    const char* what;
    std::string middleFuzzer;
    bool corpusBlocked;
    int exitCode;
  } cases[] = {
      {"every fuzzer passes", "exit 0", false, 0},
      {"a fuzzer fails", "exit 1", false, 1},
      {"a fuzzer is killed", "kill -KILL $$", false, 1},
      {"the job running a fuzzer is killed", "kill -KILL $PPID", false, 1},
      {"a job ends before its fuzzer starts", "exit 0", true, 1},
  };
  for (const auto& c : cases) {
    const fs::path root = MakeTree(c.middleFuzzer);
    // A file where the corpus folders go: no job can make its folder.
    if (c.corpusBlocked) orvtest::WriteFile(root / "build-fuzz" / "corpus", "");
    const auto result = RunScript(root);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.output;
  }
}

}  // namespace
