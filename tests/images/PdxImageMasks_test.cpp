#include "PdxImageMasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::pdx {
namespace {

// Opacity of each pixel of the mask: 1 opaque, 0 transparent.
std::vector<int> Opacity(const TPDFSampleBitmap& mask) {
  std::vector<int> out;
  for (uint8_t a : MaskAlpha(mask)) out.push_back(a == 255 ? 1 : 0);
  return out;
}

TEST(PdxImageMasks, ColourKeysCompareStoredSamplesAtEveryDepth) {
  struct Case {
    const char* why;
    TPDFImageSpace space;
    int bits;
    std::string data;
    std::vector<double> key;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"4-bit grey: key 3..5 in sample units, not divided by 255", TPDFImageSpace::DeviceGray, 4,
       std::string("\x23\x5F", 2), {3, 5}, {1, 0, 0, 1}},
      {"16-bit grey: both bytes count", TPDFImageSpace::DeviceGray, 16, std::string("\x01\x00\x01\x01", 4),
       {256, 256}, {0, 1}},
      {"1-bit grey", TPDFImageSpace::DeviceGray, 1, std::string("\xA0", 1), {1, 1}, {0, 1, 0, 1}},
      {"8-bit RGB: every component inside its pair", TPDFImageSpace::DeviceRGB, 8,
       std::string("\x00\x00\x00\x00\x00\x09", 6), {0, 0, 0, 0, 0, 8}, {0, 1}},
      {"2-bit Indexed: the index, not the colour", TPDFImageSpace::Indexed, 2, std::string("\x1B", 1), {1, 2},
       {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TPDFSampleImage image;
    image.Width = static_cast<int64_t>(c.expected.size());
    image.Height = 1;
    image.BitsPerComponent = c.bits;
    image.Space = c.space;
    const auto mask = ColorKeyMask(c.data, image, c.key);
    ASSERT_TRUE(mask);
    EXPECT_EQ(Opacity(*mask), c.expected);
  }
}

TEST(PdxImageMasks, KeyWithoutAPairPerComponentMakesNoMask) {
  TPDFSampleImage image;
  image.Width = 2;
  image.Height = 1;
  image.BitsPerComponent = 8;
  image.Space = TPDFImageSpace::DeviceRGB;
  EXPECT_FALSE(ColorKeyMask("abcdef", image, {0, 0, 0, 0}));
}

// A mask is stretched to exactly the picture's size: no extra row or column.
TEST(PdxImageMasks, ResampledToExactlyTheGivenSize) {
  TPDFSampleBitmap half{2, 1, false, 6, {0, 0, 0, 255, 255, 255}};
  const TPDFSampleBitmap full = ResampleBitmap(half, 4, 2);
  EXPECT_EQ(full.Width, 4);
  EXPECT_EQ(full.Height, 2);
  EXPECT_EQ(Opacity(full), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
  TPDFSampleBitmap bits{3, 1, true, 1, {0xA0}};
  EXPECT_EQ(Opacity(ResampleBitmap(bits, 3, 1)), (std::vector<int>{1, 0, 1}));
}

}  // namespace
}  // namespace orv::pdx
