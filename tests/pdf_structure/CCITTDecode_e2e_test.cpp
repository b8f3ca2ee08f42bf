/*
 * Encodes generated bilevel images with the external tiffcp tool in G4 and in one- and
 * two-dimensional G3, with and without fill bits and in both bit orders. It then checks that
 * TovCCITTStream decodes each strip back to the image's own bytes. The test is skipped when tiffcp
 * is not installed.
 */
#include <gtest/gtest.h>

#include "CCITTStream.h"
#include "FaxFixture.h"
#include "FilterTestHelpers.h"
#include "Subprocess.h"

namespace orv {
namespace {

using faxtest::TPattern;

// Holds the tiffcp compression option, the extra arguments, and the K given to the decoder: -1 for
// g4, 0 for g3:1d and 4 for g3:2d.
struct TEncoding {
  std::string compression;
  std::vector<std::string> extra;
  int32_t k;
};

// Every image, coded by libtiff in each fax form, decodes bit for bit.
TEST(CCITTDecodeE2eTest, TiffcpImagesDecodeToTheirSource) {
  if (!orvtest::HaveTool("tiffcp")) GTEST_SKIP() << "tiffcp not installed";
  const TEncoding encodings[] = {
      {"g4", {}, -1},
      {"g4", {"-f", "lsb2msb"}, -1},
      {"g3:1d", {}, 0},
      {"g3:1d:fill", {}, 0},
      {"g3:1d:fill", {"-f", "lsb2msb"}, 0},
      {"g3:2d", {}, 4},
      {"g3:2d:fill", {}, 4},
      {"g3:2d", {"-f", "lsb2msb"}, 4},
  };
  for (TPattern pattern : {TPattern::Random, TPattern::Text, TPattern::White, TPattern::Black,
                           TPattern::Checkerboard}) {
    // The widths are 1 and two widths that are not multiples of 8, so rows end inside a byte.
    for (int32_t width : {1, 203, 2561}) {
      const faxtest::TBilevelImage image = faxtest::MakeImage(pattern, width, 37);
      const std::string expected(image.bits.begin(), image.bits.end());
      for (const TEncoding& e : encodings) {
        const faxtest::TFaxStrip strip = faxtest::EncodeWithTiffcp(image, e.compression, e.extra);
        // A strip must report two-dimensional coding exactly when K is positive.
        ASSERT_EQ(strip.twoDimensional, e.k > 0) << e.compression;
        // Fill bits make every row start on a byte, as EncodedByteAlign says.
        TovCCITTStream stream(filtertest::MemorySource(strip.data), e.k, false, strip.fillBits, width, image.height,
                              true, true);
        const std::string decoded = filtertest::ReadAll(stream);
        // Padding bits past the width in each row are cleared first, so only pixel bits take part
        // in the comparison.
        EXPECT_TRUE(faxtest::ClearPadding(decoded, width) == expected)
            << faxtest::PatternName(pattern) << " width " << width << " " << e.compression
            << (e.extra.empty() ? "" : " lsb2msb") << ": " << decoded.size() << " bytes for " << expected.size();
      }
    }
  }
}

}  // namespace
}  // namespace orv
