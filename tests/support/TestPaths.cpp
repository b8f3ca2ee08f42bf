/*
 * Gives tests the build's fixed folders, taken from macros set at build time, the sorted list of
 * corpus PDFs, and scratch folders for each test. All scratch folders sit under one root per
 * process, named from a prefix and the pid. The root is created on first use and removed when the
 * process's static objects are destroyed. ScratchDir wipes and recreates a folder named after the
 * current test. ReadFile and WriteFile move whole files as raw bytes.
 */
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace orvtest {

namespace fs = std::filesystem;

fs::path SourceDir() { return ORV_SOURCE_DIR; }
fs::path BinaryDir() { return ORV_BINARY_DIR; }
fs::path CorpusDir() { return ORV_CORPUS_DIR; }
fs::path ToolsDir() { return ORV_TOOLS_DIR; }
fs::path RunCacheDir() { return ORV_RUN_CACHE_DIR; }

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overload makes a missing corpus folder yield an empty list instead of throwing.
  for (const auto& entry : fs::directory_iterator(CorpusDir(), ec)) {
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  }
  // Directory order is unspecified, so sorting keeps test order and messages the same from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// Named after the build tree as well, so that the end of a ctest run finds
// its own leftovers and no other tree's.
struct ScratchRoot {
  fs::path path;
  ScratchRoot() {
    path = fs::temp_directory_path() / (ORV_SCRATCH_PREFIX + std::to_string(getpid()));
    fs::create_directories(path);
  }
  ~ScratchRoot() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const ScratchRoot& Root() {
  // As a function-local static, the root is created on the first call and its whole tree is
  // removed at normal process exit.
  static ScratchRoot root;
  return root;
}

}  // namespace

fs::path ProcessScratchDir() { return Root().path; }

fs::path ScratchDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a test the name is "global". Parameterized names contain '/', which is replaced so the
  // name stays one path component: "Suite/P.Case/0" becomes "Suite_P.Case_0".
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  std::replace(name.begin(), name.end(), '/', '_');
  fs::path dir = Root().path / name;
  // Clearing first means each call returns an empty folder, even a second call within the same
  // test, which wipes what the first call's caller wrote.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace orvtest
