#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/PDContentStreamFuzzInput.h"
#include "TestPaths.h"

namespace {

// The content-stream fuzz seeds and every input the fuzzer found fault with,
// through the target's own driver, so that the sanitizer build checks them.
TEST(PDContentStreamFuzzInputs, SeedsAndRegressionsRunToTheEndOfThePage) {
  int seeds = 0;
  for (const char* folder : {"seeds", "regressions"}) {
    const auto dir = orvtest::SourceDir() / "fuzz" / folder / "PDContentStream";
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      const std::string input = orvtest::ReadFile(entry.path());
      const size_t calls = orvfuzz::RunContentFuzzInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
      // The page frame and the openings of the two pieces alone are 42 calls.
      EXPECT_GT(calls, 42u);
      seeds += std::string_view(folder) == "seeds";
    }
  }
  EXPECT_GE(seeds, 4);
}

}  // namespace
