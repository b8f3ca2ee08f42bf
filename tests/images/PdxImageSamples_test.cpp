/*
 * Tests ConvertSamples, which turns raw image samples described by a TPDFSampleImage into a
 * bitmap, either three-byte blue-green-red pixels or, for one-bit grey, rows kept packed. The
 * cases cover scaling at every depth, per-component decode inversion, indexed palettes with hival
 * clamping, a CMYK callback and a tint converter whose conversions are reused across calls. They
 * also show sizes past the limits giving no bitmap. Each test builds its image with the Image
 * helper and compares the pixels byte by byte.
 */
#include "PdxImageSamples.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "Limits.h"

namespace orv::pdx {
namespace {

// Sets only space, depth and size, leaving every other field at its default; height defaults to 1
// so one-row cases need only a width.
TPDFSampleImage Image(TPDFImageSpace space, int32_t bits, int64_t width, int64_t height = 1) {
  TPDFSampleImage image;
  image.Space = space;
  image.BitsPerComponent = bits;
  image.Width = width;
  image.Height = height;
  return image;
}

// Lets expected pixels be written as a brace list; it is also used for the packed one-bit rows
// further down.
std::vector<uint8_t> Bgr(std::initializer_list<uint8_t> bytes) { return bytes; }

TEST(PdxImageSamples, ScalesEveryDepthIntoBgr) {
  struct Case {
    TPDFSampleImage image;
    std::string data;
    std::vector<uint8_t> expected;
    const char* why;
  };
  // Invert complements grey: 0x00 gives 255 and 0x40 (64) gives 255 - 64 = 191.
  auto inverted = Image(TPDFImageSpace::DeviceGray, 8, 2);
  inverted.Invert = true;
  auto greenInverted = Image(TPDFImageSpace::DeviceRGB, 8, 2);
  // InvertedComponents is a bit mask over components; 0b010 picks the second, green, so 0x20
  // becomes 0xDF and 0x50 becomes 0xAF while red and blue pass through.
  greenInverted.InvertedComponents = 0b010;
  auto inkInverted = Image(TPDFImageSpace::DeviceCMYK, 4, 1);
  // All four inks inverted at 4 bits: 0xF0 0xFF reads C=15 M=0 Y=15 K=15, which is complemented to
  // 0,15,0,0, full magenta.
  inkInverted.InvertedComponents = 0b1111;
  // 0x1B is 00 01 10 11, each 2-bit value times 85. In the short-data case RGB width 2 needs six
  // bytes, two are given and the missing ones read as 0, so R=1 G=2 B=0 comes out as 0,2,1.
  const Case cases[] = {
      {Image(TPDFImageSpace::DeviceGray, 2, 4), "\x1B", Bgr({0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}),
       "2-bit grey 0,1,2,3 -> 0,85,170,255"},
      {Image(TPDFImageSpace::DeviceGray, 4, 2), "\xF0", Bgr({255, 255, 255, 0, 0, 0}), "high nibble first"},
      {inverted, std::string("\x00\x40", 2), Bgr({255, 255, 255, 191, 191, 191}), "Decode [1 0] complements grey"},
      {Image(TPDFImageSpace::DeviceRGB, 8, 1), "\x10\x20\x30", Bgr({0x30, 0x20, 0x10}), "red lands in the third byte"},
      {greenInverted, "\x10\x20\x30\x40\x50\x60", Bgr({0x30, 0xDF, 0x10, 0x60, 0xAF, 0x40}),
       "Decode [0 1 1 0 0 1] complements green alone"},
      {Image(TPDFImageSpace::DeviceRGB, 16, 1), "\x10\xFF\x20\xFF\x30\xFF", Bgr({0x30, 0x20, 0x10}),
       "16-bit: only the high byte counts"},
      {Image(TPDFImageSpace::DeviceCMYK, 8, 1), std::string("\x00\xFF\x00\x00", 4), Bgr({255, 0, 255}),
       "full magenta"},
      {Image(TPDFImageSpace::DeviceCMYK, 16, 1), std::string("\x00\x77\xFF\x77\x00\x77\x00\x77", 8),
       Bgr({255, 0, 255}), "16-bit CMYK: only the high byte counts"},
      {inkInverted, std::string("\xF0\xFF", 2), Bgr({255, 0, 255}),
       "Decode [1 0 1 0 1 0 1 0] complements every ink, at 4 bits too"},
      {Image(TPDFImageSpace::DeviceRGB, 8, 2), "\x01\x02", Bgr({0, 2, 1, 0, 0, 0}), "short data padded with zeros"},
      {Image(TPDFImageSpace::None, 8, 1), "\x7F", Bgr({0, 0, 0}), "unknown space writes nothing"},
  };
  for (const auto& c : cases) {
    // ASSERT stops at the first case with no bitmap, because the following lines dereference it.
    const auto bitmap = ConvertSamples(c.data, c.image);
    ASSERT_TRUE(bitmap) << c.why;
    EXPECT_EQ(bitmap->Layout, TPDFPixelLayout::Bgr) << c.why;
    EXPECT_EQ(bitmap->Pixels, c.expected) << c.why;
  }
}

TEST(PdxImageSamples, IndexedClampsToHivalAndBlackensMissingEntries) {
  struct Case {
    TPDFImageSpace base;
    std::string lookup;
    int32_t hival;
    std::string data;
    std::vector<uint8_t> expected;
    const char* why;
  };
  // Index 5 clamped to hival 1 picks bytes 4,5,6. Index 1 with a three-byte lookup has no entry,
  // hival -1 blackens even index 0, and the grey base repeats its one byte into all three
  // channels.
  const Case cases[] = {
      {TPDFImageSpace::DeviceRGB, "\x01\x02\x03\x04\x05\x06", 1, "\x05", Bgr({6, 5, 4}), "index 5 clamped to hival 1"},
      {TPDFImageSpace::DeviceRGB, "\x01\x02\x03", 255, "\x01", Bgr({0, 0, 0}), "entry past the lookup is black"},
      {TPDFImageSpace::DeviceRGB, "\x01\x02\x03", -1, std::string(1, '\0'), Bgr({0, 0, 0}), "hival not a number"},
      {TPDFImageSpace::DeviceGray, "\x10\x80", 1, "\x01", Bgr({0x80, 0x80, 0x80}), "grey base"},
      {TPDFImageSpace::DeviceCMYK, std::string("\x00\x00\x00\xFF", 4), 0, std::string(1, '\0'), Bgr({0, 0, 0}),
       "CMYK base through the converter"},
  };
  for (const auto& c : cases) {
    auto image = Image(TPDFImageSpace::Indexed, 8, 1);
    image.BaseSpace = c.base;
    image.Lookup = c.lookup;
    image.Hival = c.hival;
    const auto bitmap = ConvertSamples(c.data, image);
    ASSERT_TRUE(bitmap) << c.why;
    EXPECT_EQ(bitmap->Pixels, c.expected) << c.why;
  }
}

TEST(PdxImageSamples, IndexedCmykUsesTheHandedInConverter) {
  // 4-bit indices 0 and 1 come from the single byte 0x01; the eight zero bytes are two CMYK
  // entries, one for each pixel, matching the two calls.
  auto image = Image(TPDFImageSpace::Indexed, 4, 2);
  image.BaseSpace = TPDFImageSpace::DeviceCMYK;
  image.Lookup = std::string(8, '\0');
  image.Hival = 1;
  int calls = 0;
  image.CmykToRgb = [&calls](const double*, double rgb[3]) {
    ++calls;
    rgb[0] = 1.0;
    rgb[1] = 0.5;
    rgb[2] = 0.0;
  };
  const auto bitmap = ConvertSamples("\x01", image);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(bitmap->Pixels, Bgr({0, 128, 255, 0, 128, 255}));  // 127.5 rounds to even
}

// Two tints a pixel: red from the first, green from the second; counts
// what it converts.
class TCountingTints : public TPDFImageSpaceConverter {
 public:
  int32_t Components() const override { return 2; }
  // Values arrive scaled to 0..1, so times 255 returns the sample byte: red goes in the low byte
  // and green in the next, giving pixels with blue 0.
  uint32_t Color(std::span<const double> values) override {
    ++Calls;
    return static_cast<uint32_t>(values[0] * 255 + 0.5) | static_cast<uint32_t>(values[1] * 255 + 0.5) << 8;
  }
  int Calls = 0;
};

TEST(PdxImageSamples, TintsConvertOncePerDistinctValueAcrossBands) {
  TCountingTints tints;
  auto image = Image(TPDFImageSpace::DeviceN, 8, 3, 2);
  image.Components = 2;
  image.Tint = &tints;
  // Two rows of three two-byte pixels hold only two distinct values, (0x10,0x20) and (0x30,0x40),
  // hence two conversions for six pixels.
  const std::string rows("\x10\x20\x10\x20\x30\x40" "\x30\x40\x10\x20\x10\x20", 12);
  auto bitmap = ConvertSamples(rows, image);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Pixels, Bgr({0, 0x20, 0x10, 0, 0x20, 0x10, 0, 0x40, 0x30, 0, 0x40, 0x30, 0, 0x20, 0x10, 0, 0x20, 0x10}));
  EXPECT_EQ(tints.Calls, 2);
  image.Height = 1;  // a band of a reduced picture: the same converter goes on
  // The band holds values already converted, so the count stays at 2.
  ConvertSamples(rows.substr(6), image);
  EXPECT_EQ(tints.Calls, 2);

  // A palette over the same space: one conversion an entry, and an entry
  // whose bytes changed (another picture, same converter) is converted anew.
  auto indexed = Image(TPDFImageSpace::Indexed, 8, 4);
  indexed.BaseSpace = TPDFImageSpace::DeviceN;
  indexed.BaseComponents = 2;
  indexed.Hival = 1;
  indexed.Tint = &tints;
  indexed.Lookup = std::string("\x01\x02\x03\x04", 4);
  // The entries (1,2) and (3,4) are new values for the converter, adding two calls for 4 in all.
  bitmap = ConvertSamples(std::string("\x00\x01\x01\x00", 4), indexed);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Pixels, Bgr({0, 2, 1, 0, 4, 3, 0, 4, 3, 0, 2, 1}));
  EXPECT_EQ(tints.Calls, 4);
  // Only entry 1 changes, to (5,6); entry 0 stays (1,2), already converted, so one more call.
  indexed.Lookup = std::string("\x01\x02\x05\x06", 4);
  bitmap = ConvertSamples(std::string("\x01\x01\x01\x01", 4), indexed);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Pixels, Bgr({0, 6, 5, 0, 6, 5, 0, 6, 5, 0, 6, 5}));
  EXPECT_EQ(tints.Calls, 5);
}

TEST(PdxImageSamples, OneBitGreyStaysOneBitAndPadsShortData) {
  // Nine one-bit pixels need two bytes a row, so two rows take four bytes. With Invert, 0x0F, 0x80
  // and 0xF0 become 0xF0, 0x7F and 0x0F, and the missing zero byte becomes 0xFF.
  auto image = Image(TPDFImageSpace::DeviceGray, 1, 9, 2);
  image.Invert = true;
  const auto bitmap = ConvertSamples(std::string("\x0F\x80\xF0", 3), image);  // one byte short
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->Layout, TPDFPixelLayout::OneBit);
  EXPECT_EQ(bitmap->Stride, 2);
  EXPECT_EQ(bitmap->Pixels, Bgr({0xF0, 0x7F, 0x0F, 0xFF}));
}

TEST(PdxImageSamples, SizesPastTheBudgetGiveNoBitmap) {
  struct Case {
    int64_t width, height;
    const char* why;
  };
  const Case cases[] = {
      {0, 10, "no width"},
      {10, -1, "negative height"},
      {int64_t{limits::kMaxImageSide} + 1, 1, "side past the limit"},
      {limits::kMaxImageSide, limits::kMaxImageSide, "pixels past the budget"},
      {int64_t{1} << 40, int64_t{1} << 40, "product overflowing 32 and 64 bits"},
  };
  // Empty data is enough here, since short data is padded; only the size can refuse the bitmap.
  for (const auto& c : cases)
    EXPECT_FALSE(ConvertSamples("", Image(TPDFImageSpace::DeviceRGB, 16, c.width, c.height))) << c.why;
  // 16-bit RGB is three two-byte components, six bytes a pixel, times width and height in 64 bits.
  EXPECT_EQ(ExpectedSampleBytes(Image(TPDFImageSpace::DeviceRGB, 16, 60000, 4000)), int64_t{60000} * 6 * 4000);
}

}  // namespace
}  // namespace orv::pdx
