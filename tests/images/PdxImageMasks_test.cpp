#include "PdxImageMasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
  TPDFSampleBitmap half{2, 1, TPDFPixelLayout::Bgr, 6, {0, 0, 0, 255, 255, 255}};
  const TPDFSampleBitmap full = ResampleBitmap(half, 4, 2);
  EXPECT_EQ(full.Width, 4);
  EXPECT_EQ(full.Height, 2);
  EXPECT_EQ(Opacity(full), (std::vector<int>{0, 0, 1, 1, 0, 0, 1, 1}));
  TPDFSampleBitmap bits{3, 1, TPDFPixelLayout::OneBit, 1, {0xA0}};
  EXPECT_EQ(Opacity(ResampleBitmap(bits, 3, 1)), (std::vector<int>{1, 0, 1}));
  TPDFSampleBitmap greys{3, 1, TPDFPixelLayout::Grey, 3, {255, 0, 255}};
  EXPECT_EQ(Opacity(ResampleBitmap(greys, 3, 1)), (std::vector<int>{1, 0, 1}));
}

// Reduced pixel by pixel: each output byte the rounded mean of its box, of
// each of three channels, or of the one a grey or one-bit bitmap has.
std::vector<uint8_t> PlainReduction(const TPDFSampleBitmap& bitmap, int64_t fx, int64_t fy) {
  const bool bgr = bitmap.Layout == TPDFPixelLayout::Bgr;
  std::vector<uint8_t> out;
  for (int64_t y0 = 0; y0 < bitmap.Height; y0 += fy)
    for (int64_t x0 = 0; x0 < bitmap.Width; x0 += fx)
      for (int c = 0; c < (bgr ? 3 : 1); ++c) {
        uint64_t sum = 0, count = 0;
        for (int64_t y = y0; y < std::min(bitmap.Height, y0 + fy); ++y)
          for (int64_t x = x0; x < std::min(bitmap.Width, x0 + fx); ++x, ++count) {
            const uint8_t* row = bitmap.Pixels.data() + y * bitmap.Stride;
            switch (bitmap.Layout) {
              case TPDFPixelLayout::OneBit: sum += ((row[x / 8] >> (7 - x % 8)) & 1) * 255u; break;
              case TPDFPixelLayout::Grey: sum += row[x]; break;
              case TPDFPixelLayout::Bgr: sum += row[x * 3 + c]; break;
            }
          }
        out.push_back(static_cast<uint8_t>((sum + count / 2) / count));
      }
  return out;
}

// Pixels that differ from row to row and column to column, padding bits set
// so that a reduction reading past the width shows.
TPDFSampleBitmap Scrambled(int64_t width, int64_t height, TPDFPixelLayout layout) {
  const int64_t stride = layout == TPDFPixelLayout::OneBit ? (width + 7) / 8
                         : layout == TPDFPixelLayout::Grey ? width
                                                           : width * 3;
  TPDFSampleBitmap bitmap{width, height, layout, stride, {}};
  uint32_t state = 12345;
  bitmap.Pixels.resize(static_cast<size_t>(bitmap.Stride * height));
  for (uint8_t& byte : bitmap.Pixels) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  return bitmap;
}

// Widths off the byte and the factor, cells that cross bytes and words,
// short last cells and bands, factors 1 to 9 and one far larger.
TEST(PdxImageMasks, ReductionAveragesEveryBoxAsAPlainReductionDoes) {
  struct Case {
    int64_t width, height;
    std::vector<std::pair<int64_t, int64_t>> factors;
  };
  std::vector<std::pair<int64_t, int64_t>> small;
  for (int64_t f = 1; f <= 9; ++f) small.push_back({f, 10 - f});
  const Case cases[] = {
      {13, 11, small}, {64, 9, small}, {101, 17, small}, {1, 5, {{1, 2}, {3, 3}}},
      {333, 7, {{70, 3}, {129, 7}, {333, 1}, {200, 4}}},
  };
  for (const Case& c : cases)
    for (const TPDFPixelLayout layout : {TPDFPixelLayout::OneBit, TPDFPixelLayout::Grey, TPDFPixelLayout::Bgr})
      for (const auto& [fx, fy] : c.factors) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " layout " +
                     std::to_string(static_cast<int>(layout)) + " by " + std::to_string(fx) + "x" + std::to_string(fy));
        const TPDFSampleBitmap bitmap = Scrambled(c.width, c.height, layout);
        const TPDFSampleBitmap reduced = ReduceBitmap(bitmap, fx, fy);
        EXPECT_EQ(reduced.Width, (c.width + fx - 1) / fx);
        EXPECT_EQ(reduced.Height, (c.height + fy - 1) / fy);
        // One-channel pictures stay one channel: a grey byte a pixel.
        EXPECT_EQ(reduced.Layout, layout == TPDFPixelLayout::Bgr ? TPDFPixelLayout::Bgr : TPDFPixelLayout::Grey);
        EXPECT_EQ(reduced.Pixels, PlainReduction(bitmap, fx, fy));
      }
}

}  // namespace
}  // namespace orv::pdx
