/*
 * Tests GIF support. TColorQuantizer reduces a 24-bit picture to an 8-bit paletted one,
 * DitherMonochrome turns flat greys into a black-and-white pattern, and TGIFEncoder writes the
 * compressed image data. Reduced bitmaps hold palette indices, but Pixel gives back colours, so
 * the results are checked pixel by pixel against the source.
 */
#include "GifImage.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Bitmap.h"
#include "Streams.h"

namespace {

using orv::TBitmap;
using orv::TColor;

// Red sits in the low byte, green next and blue above, matching the shifts of 0, 8 and 16 used to
// unpack Pixel results below.
TColor Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

TEST(GifImage, FewColoursAreKeptExactly) {
  TBitmap picture(30, 20);
  const TColor colours[] = {Rgb(255, 0, 0), Rgb(0, 128, 0), Rgb(1, 2, 3), Rgb(255, 255, 255), Rgb(0, 0, 0)};
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) picture.SetPixel(x, y, colours[(x / 3 + y) % 5]);
  }
  // Five colours are far under the limit of 256, so each keeps its own palette entry and no pixel
  // may change.
  const auto reduced = orv::TColorQuantizer(256, 8).Reduce(picture);
  EXPECT_EQ(reduced->PixelFormat(), orv::TPixelFormat::pf8bit);
  EXPECT_EQ(reduced->Palette().size(), 5u);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(reduced->Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  }
}

TEST(GifImage, ManyColoursMergeIntoAtMostTheLimitAndStayClose) {
  // 64 × 64 × 4 distinct colours.
  TBitmap picture(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) picture.SetPixel(x, y, Rgb(x * 2, y * 2, (x + y) % 4 * 60));
  }
  // The picture holds 16384 distinct colours. Each limit must be met without merging down to fewer
  // than half of it, and the mean error is checked only for 256.
  for (const int limit : {256, 16, 2}) {
    const auto reduced = orv::TColorQuantizer(limit, 8).Reduce(picture);
    EXPECT_LE(reduced->Palette().size(), static_cast<size_t>(limit));
    EXPECT_GE(reduced->Palette().size(), static_cast<size_t>(limit) / 2) << "merging stops near the limit";
    if (limit != 256) continue;
    double error = 0;
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < 128; ++x) {
        const TColor a = picture.Pixel(x, y), b = reduced->Pixel(x, y);
        for (int shift : {0, 8, 16}) error += std::abs((a >> shift & 255) - (b >> shift & 255));
      }
    }
    // The mean absolute difference per channel, over 128 × 128 pixels and three channels, must
    // stay below 8 of 255.
    EXPECT_LT(error / (128 * 128 * 3), 8);

  }
}

TEST(GifImage, MonochromeDitherKeepsTheGreyLevel) {
  struct Case {
    TColor grey;
    double whiteShare;
    const char* why;
  };
  const Case cases[] = {{Rgb(0, 0, 0), 0, "black stays black"},
                        {Rgb(255, 255, 255), 1, "white stays white"},
                        {Rgb(128, 128, 128), 0.5, "middle grey is half white"},
                        {Rgb(64, 64, 64), 0.25, "dark grey a quarter"}};
  for (const auto& c : cases) {
    TBitmap picture(40, 40);
    picture.FillRect(0, 0, 40, 40, c.grey);
    // The palette must be exactly black then white, so summing pixel indices counts white pixels.
    const auto dithered = orv::DitherMonochrome(picture);
    ASSERT_EQ(dithered->Palette(), (std::vector<TColor>{0, 0xFFFFFF}));
    int white = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) white += dithered->PixelIndex(x, y);
    }
    // 1600 is the 40 × 40 pixel count, and the white share must lie within 0.02 of the expected
    // share: 128 of 255 is close to a half, 64 close to a quarter.
    EXPECT_NEAR(white / 1600.0, c.whiteShare, 0.02) << c.why;
  }
}

// The image data's structure: code size, sub-blocks of at most 255 bytes and
// the terminator; a flat picture compresses far below a byte a pixel.
TEST(GifImage, EncoderWritesSubBlocksAndATerminator) {
  std::vector<uint8_t> flat(100 * 100, 7);
  orv::TMemoryStream stream;
  // The first byte written is the code size passed in, 8 here.
  orv::TGIFEncoder().Encode(stream, flat, 8, 100, 100, 255);
  const std::string data = stream.ToString();
  ASSERT_GE(data.size(), 3u);
  EXPECT_EQ(data[0], 8);
  size_t at = 1;
  while (at < data.size() && data[at] != 0) at += 1 + static_cast<uint8_t>(data[at]);
  EXPECT_EQ(at, data.size() - 1) << "the blocks end with one zero byte at the end";
  // Ten thousand identical pixels must fit in under 400 bytes, far below one byte per pixel.
  EXPECT_LT(data.size(), 400u);
}

}  // namespace
