#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../fuzz/ImageDecoderFuzzInputs.h"
#include "TestPaths.h"

namespace orv {
namespace {

// The image decoders' fuzz seeds (valid images) and every input the fuzzers
// found fault with, run through the targets' own driver, so that the
// sanitizer build checks them on each run.
TEST(ImageDecoderFuzzInputs, SeedsAndRegressionsDecodeSafely) {
  const struct {
    const char* unit;
    size_t (*decode)(const uint8_t*, size_t, size_t);
  } targets[] = {{"CCITTDecode", orvfuzz::DecodeFaxFuzzInput}, {"DCTDecode", orvfuzz::DecodeJpegFuzzInput}};
  for (const auto& target : targets) {
    int seeds = 0;
    for (const char* folder : {"seeds", "regressions"}) {
      const auto dir = orvtest::SourceDir() / "fuzz" / folder / target.unit;
      if (!std::filesystem::is_directory(dir)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().string());
        const std::string input = orvtest::ReadFile(entry.path());
        const size_t decoded = target.decode(reinterpret_cast<const uint8_t*>(input.data()), input.size(), 1 << 22);
        if (std::string_view(folder) == "seeds") {
          EXPECT_GT(decoded, 0u);
          ++seeds;
        }
      }
    }
    EXPECT_GT(seeds, 0) << target.unit;
  }
}

}  // namespace
}  // namespace orv
