#include "ovPicturePlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "Bitmap.h"
#include "JpegImage.h"
#include "PDMatrix.h"

namespace orv {
namespace {

// Device pixels of the page the pictures stand on.
constexpr double kPageHeight = 1000;

// A 3 x 2 picture whose pixels are the palette indices 0 to 5, row by row
// from the top: every turn and flip puts them in an order of its own.
TBitmap Numbered() {
  TBitmap bitmap(3, 2, TPixelFormat::pf8bit, TBitmapFill::Zero);
  bitmap.SetPalette({0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00});
  for (int i = 0; i < 6; ++i) bitmap.SetPixelIndex(i % 3, i / 3, static_cast<uint8_t>(i));
  return bitmap;
}

// "WxH: rows of indices", top to bottom.
std::string Indices(const TBitmap& bitmap) {
  std::string text = std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + ":";
  for (int y = 0; y < bitmap.Height(); ++y) {
    text += " ";
    for (int x = 0; x < bitmap.Width(); ++x) text += std::to_string(bitmap.PixelIndex(x, y));
  }
  return text;
}

std::unique_ptr<TGraphic> Shown(const TovPDMatrix& ctm, std::unique_ptr<TGraphic> picture, uint64_t& pixelsLeft) {
  return TovPicturePlacement(ctm, kPageHeight).Shown(std::move(picture), pixelsLeft);
}

// The picture's top row is "012" and its left column "03" as the page
// shows it upright (y up in the matrix, down on the page).
TEST(PicturePlacement, PixelsFaceAsTheMatrixTurnsFlipsOrMirrorsThem) {
  const struct {
    TovPDMatrix ctm;
    const char* expected;
    const char* why;
  } cases[] = {
      {{30, 0, 0, 20, 100, 100}, "3x2: 012 345", "upright"},
      {{30, 0, 0, -20, 100, 120}, "3x2: 345 012", "flipped: d < 0"},
      {{-30, 0, 0, 20, 130, 100}, "3x2: 210 543", "mirrored: a < 0"},
      {{-30, 0, 0, -20, 130, 120}, "3x2: 543 210", "turned half round"},
      {{0, 30, -20, 0, 120, 100}, "2x3: 25 14 03", "turned a quarter anticlockwise"},
      {{0, -30, 20, 0, 100, 130}, "2x3: 30 41 52", "turned a quarter clockwise"},
      {{0, 30, 20, 0, 100, 100}, "2x3: 52 41 30", "turned a quarter and mirrored"},
      {{0, -30, -20, 0, 120, 130}, "2x3: 03 14 25", "turned a quarter clockwise and mirrored"},
      {{30, 6e-17, -1e-5, 20, 100, 100}, "3x2: 012 345", "a quarter turn's rounding left in an upright matrix"},
      {{6e-17, -30, 20, 1e-5, 100, 130}, "2x3: 30 41 52", "the rounding of cos 90 degrees in a quarter turn"},
  };
  for (const auto& c : cases) {
    uint64_t pixelsLeft = 0;
    auto shown = Shown(c.ctm, std::make_unique<TBitmap>(Numbered()), pixelsLeft);
    const auto* bitmap = dynamic_cast<const TBitmap*>(shown.get());
    ASSERT_NE(bitmap, nullptr) << c.why;
    EXPECT_EQ(Indices(*bitmap), c.expected) << c.why;
    EXPECT_EQ(bitmap->Palette(), Numbered().Palette()) << c.why;
  }
}

// One bit a pixel, true colour with alpha, and a JPEG passed on turn alike
// and keep their form; the box is the one the unit square spans.
TEST(PicturePlacement, EveryFormTurnsAndTheBoxIsTheOneTheSquareSpans) {
  const TovPDMatrix quarter{0, 30, -20, 0, 120, 100};
  TBitmap stencil(3, 1, TPixelFormat::pf1bit, TBitmapFill::Zero);
  stencil.SetPixelIndex(0, 0, 1);
  TBitmap clear(1, 2, TPixelFormat::pf32bit, TBitmapFill::Zero);
  clear.SetHasAlpha(true);
  clear.SetPixel(0, 0, 0x0000FF);
  clear.ScanLine(0)[3] = 255;
  uint64_t pixelsLeft = 0;
  auto turnedStencil = Shown(quarter, std::make_unique<TBitmap>(stencil), pixelsLeft);
  const auto& oneBit = dynamic_cast<const TBitmap&>(*turnedStencil);
  EXPECT_EQ(oneBit.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(Indices(oneBit), "1x3: 0 0 1") << "the first pixel of the row ends at the bottom";
  auto turnedClear = Shown(quarter, std::make_unique<TBitmap>(clear), pixelsLeft);
  const auto& alpha = dynamic_cast<const TBitmap&>(*turnedClear);
  ASSERT_TRUE(alpha.HasAlpha());
  EXPECT_EQ(alpha.Width(), 2);
  EXPECT_EQ(alpha.Alpha(0, 0), 255);
  EXPECT_EQ(alpha.Pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(alpha.Alpha(1, 0), 0);
  TBitmap wide(16, 8);
  wide.FillRect(0, 0, 8, 8, 0x0000FF);
  auto jpeg = std::make_unique<TJPEGImage>();
  jpeg->Assign(wide);
  auto turnedJpeg = Shown(quarter, std::move(jpeg), pixelsLeft);
  const auto* decoded = dynamic_cast<const TBitmap*>(turnedJpeg.get());
  ASSERT_NE(decoded, nullptr) << "a turned JPEG is decoded to be turned";
  EXPECT_EQ(decoded->Width(), 8);
  EXPECT_EQ(decoded->Height(), 16);
  const auto green = [&](int x, int y) { return decoded->Pixel(x, y) >> 8 & 0xFF; };
  EXPECT_LT(green(4, 12), 50u) << "the red left half ends at the bottom";
  EXPECT_GT(green(4, 3), 200u) << "the white right half at the top";
  const TovRect box = TovPicturePlacement(quarter, kPageHeight).Box(2);
  EXPECT_EQ(box, (TovRect{50, 435, 60, 450})) << "x 100..120, y 870..900 from the top, in points at 2 pixels a point";
  EXPECT_EQ(pixelsLeft, 0u) << "moving pixels spends none of the budget";
}

// Turned by another angle the picture is drawn turned inside the box it
// spans, clear around it, at its own resolution, no coarser than the
// device's, and within the pixels left to the page.
TEST(PicturePlacement, ASkewedPictureIsDrawnTurnedInsideItsBoxWithinThePixelsLeft) {
  // 100 x 100 pixels turned 45 degrees: the box is about 141 device pixels square.
  const double side = 100 / std::sqrt(2.0);
  const TovPDMatrix turned{side, side, -side, side, 500, 300};
  TBitmap red(4, 4);
  red.FillRect(0, 0, 4, 4, 0x0000FF);
  const struct {
    uint64_t pixelsLeft;
    int side;
    const char* why;
  } cases[] = {
      {1'000'000, 142, "a small picture drawn at the device's resolution"},
      {2'600, 50, "the pixels left to the page bound it"},
  };
  for (const auto& c : cases) {
    uint64_t pixelsLeft = c.pixelsLeft;
    auto shown = Shown(turned, std::make_unique<TBitmap>(red), pixelsLeft);
    const auto& bitmap = dynamic_cast<const TBitmap&>(*shown);
    ASSERT_EQ(bitmap.Width(), c.side) << c.why;
    ASSERT_EQ(bitmap.Height(), c.side) << c.why;
    EXPECT_EQ(pixelsLeft, c.pixelsLeft - uint64_t(c.side) * c.side) << c.why;
    const int middle = c.side / 2;
    EXPECT_EQ(bitmap.Pixel(middle, middle), 0x0000FFu) << c.why;
    for (auto [x, y] : {std::pair{1, 1}, {c.side - 2, 1}, {1, c.side - 2}, {c.side - 2, c.side - 2}})
      EXPECT_EQ(bitmap.Pixel(x, y), 0xFFFFFFu) << c.why << ": a corner outside the turned square is white";
    for (auto [x, y] : {std::pair{middle, 1}, {1, middle}, {middle, c.side - 2}, {c.side - 2, middle}})
      EXPECT_EQ(bitmap.Pixel(x, y), 0x0000FFu) << c.why << ": the turned square reaches the box's edges";
  }
  // A one-bit scan stays indexed, a byte a pixel, white added for the clear.
  TBitmap black(4, 4, TPixelFormat::pf1bit, TBitmapFill::Zero);
  uint64_t pixelsLeft = 1'000'000;
  auto scan = Shown(turned, std::make_unique<TBitmap>(black), pixelsLeft);
  const auto& indexed = dynamic_cast<const TBitmap&>(*scan);
  EXPECT_EQ(indexed.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(indexed.Pixel(71, 71), clBlack);
  EXPECT_EQ(indexed.Pixel(1, 1), clWhite);
  uint64_t none = 0;
  auto upright = Shown(turned, std::make_unique<TBitmap>(red), none);
  EXPECT_EQ(upright->Width(), 4) << "with no pixels left it is drawn as it is";
  // A photo of 120 x 90 pixels at half its size, 60 x 45 device pixels,
  // fills its box at its own two pixels a device pixel, not squeezed to the
  // count of its own pixels.
  const double c30 = std::cos(std::acos(-1.0) / 6), s30 = 0.5;
  const struct {
    TovPDMatrix ctm;
    int width, height;
    const char* what;
  } photos[] = {
      {{60 * c30, 60 * s30, -45 * s30, 45 * c30, 500, 300}, 149, 138, "turned 30 degrees: a box of 74.5 x 69"},
      {{60, 0, 45, 45, 500, 300}, 210, 90, "sheared 45 degrees: its 90 rows lie 45 high, its slanted edge is longer"},
      {{60, 0, -45, 45, 500, 300}, 210, 90, "sheared the other way"},
  };
  for (const auto& c : photos) {
    uint64_t ample = uint64_t{1} << 27;
    auto photo = Shown(c.ctm, std::make_unique<TBitmap>(120, 90, TPixelFormat::pf24bit), ample);
    EXPECT_EQ(photo->Width(), c.width) << c.what;
    EXPECT_EQ(photo->Height(), c.height) << c.what;
  }
  // One pixel under a matrix all but flat: its parallelogram is a sliver of
  // an 800 x 800 box, and it takes no more pixels than that box at the
  // device's resolution, however many the page has left.
  uint64_t plenty = uint64_t{1} << 27;
  auto sliver = Shown(TovPDMatrix{400, 400, 400, 400.0000001, 100, 100}, std::make_unique<TBitmap>(red), plenty);
  EXPECT_LE(sliver->Width(), 800);
  EXPECT_LE(sliver->Height(), 800);
  EXPECT_GE(plenty, (uint64_t{1} << 27) - 800 * 800) << "the page's budget is left for its other pictures";
  // A sliver turned 45 degrees: 100 x 100 pixels along 50 device pixels and
  // across 0.01. Its thin edge packs them at 10,000 a device pixel, and its
  // own density over its area is 141: drawn at either, its 35 x 35 box would
  // take millions of pixels for a line the page shows a pixel wide. It takes
  // no more pixels than it has.
  const double along = 50 / std::sqrt(2.0), across = 0.01 / std::sqrt(2.0);
  const uint64_t budget = uint64_t{1} << 22;
  uint64_t left = budget;
  auto thin = Shown(TovPDMatrix{along, along, -across, across, 300, 300},
                    std::make_unique<TBitmap>(100, 100, TPixelFormat::pf24bit), left);
  EXPECT_LE(uint64_t(thin->Width()) * thin->Height(), 100u * 100u);
  EXPECT_GE(left, budget - 100 * 100) << "the page's budget is left for its other pictures";
}

}  // namespace
}  // namespace orv
