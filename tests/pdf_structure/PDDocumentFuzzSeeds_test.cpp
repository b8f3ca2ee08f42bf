#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DocumentFixture.h"
#include "TestPaths.h"

namespace {

// The document fuzz target's seeds and every crash it found, replayed so
// that the sanitizer build checks them on each run.
TEST(PDDocumentFuzzInputs, SeedsAndRegressionsLoadOrFailCleanly) {
  int replayed = 0;
  for (const char* folder : {"fuzz/seeds/PDDocument", "fuzz/regressions/PDDocument"}) {
    const std::filesystem::path dir = orvtest::SourceDir() / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().filename().string());
      EXPECT_NO_THROW(docfix::LoadAndWalk(orvtest::ReadFile(entry.path())));
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
