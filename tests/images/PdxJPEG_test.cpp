/*
 * Unit tests of TPDFJPEGImage covering save/load round trips, the length-prefixed data format,
 * data sharing after Assign, the process-wide JPEGDefaults, progress reports driven by an
 * injectable clock, error propagation, drawing, and 8-bit palettes. Test pictures are Filled
 * bitmaps encoded by EncodeJpeg. Loading does not decode: a damaged frame only raises at
 * GetBitmap, and options set after loading take effect at the next GetBitmap. The fuzz harness is
 * compiled in under another name so that its seeds and regressions replay here.
 */
#include "PdxJPEG.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FuzzReplay.h"
#include "JpegImage.h"
#include "Streams.h"
#include "TestPaths.h"

// Renaming the fuzz entry point before the include lets its source build here as an ordinary
// function, PdxJPEGFuzzOne. The #undef keeps the rename from reaching anything else.
#define LLVMFuzzerTestOneInput PdxJPEGFuzzOne
#include "../../fuzz/PdxJPEG_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TBitmap Filled(int width, int height, TColor color) {
  TBitmap bitmap(width, height);
  bitmap.FillRect(0, 0, width, height, color);
  return bitmap;
}

// The output must start with the JPEG start-of-image bytes FF D8. Decoding it back must give the
// size 40 by 30 and a middle pixel within 3 per channel of the source, allowing for lossy coding.
TEST(PdxJPEG, AssignedBitmapSavesAsABaselineJpegOfItsSize) {
  TPDFJPEGImage image;
  image.AssignBitmap(Filled(40, 30, 0x2040C0));
  image.Quality = 75;
  TMemoryStream out;
  image.SaveToStream(out);
  ASSERT_GT(out.GetSize(), 4);
  EXPECT_EQ(out.Memory()[0], 0xFF);
  EXPECT_EQ(out.Memory()[1], 0xD8);
  TPDFJPEGImage back;
  out.SetPosition(0);
  back.LoadFromStream(out);
  EXPECT_EQ(back.GetWidth(), 40);
  EXPECT_EQ(back.GetHeight(), 30);
  const auto pixel = static_cast<uint32_t>(back.GetBitmap().Pixel(20, 15));
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xC0, 3);
  EXPECT_NEAR(static_cast<int>(pixel >> 16 & 0xFF), 0x20, 3);
}

// An image with neither data nor bitmap writes zero bytes.
TEST(PdxJPEG, EmptyImageSavesNothing) {
  TPDFJPEGImage image;
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(out.GetSize(), 0);
}

// What the codec rejects raises; it never returns into the codec.
TEST(PdxJPEG, DamagedDataRaisesTheCodecError) {
  TPDFJPEGImage image;
  // The SOF marker is followed by text instead of a frame header, so the load raises EDecodeError.
  EXPECT_THROW(image.LoadFromBytes("\xFF\xD8\xFF\xC0 not a frame"), EDecodeError);
  const std::vector<uint8_t> good = EncodeJpeg(Filled(16, 16, 0x808080), 90);
  const std::string whole(good.begin(), good.end());
  // The cut keeps the bytes up to 20 past the SOS marker. The truncated file still loads and
  // decodes at full width.
  const std::string cut = whole.substr(0, whole.find("\xFF\xDA") + 20);  // into the first scan
  TPDFJPEGImage truncated;
  truncated.LoadFromBytes(cut);
  EXPECT_EQ(truncated.GetBitmap().Width(), 16);  // rows past the end stay, the codec only warns
}

// Four-component samples are inverted before the conversion unless decoded
// uninverted; a second DecodeUninverted changes nothing.
TEST(PdxJPEG, CmykSamplesInvertedOrTakenAsInk) {
  // White from an Adobe writer: every sample stored as 255.
  const std::string jpeg = orvtest::ReadFile(orvtest::SourceDir() / "fuzz/seeds/PdxJPEG/white-cmyk.jpg");
  ASSERT_FALSE(jpeg.empty());
  TPDFJPEGImage image;
  image.LoadFromBytes(jpeg);
  // With every sample stored as 255, inversion gives zero ink and therefore white.
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0xFFFFFFu);  // 1 - 1: no ink
  image.DecodeUninverted();
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0x000000u);  // full ink
  image.DecodeUninverted();
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0x000000u);
}

// At least four seed and regression inputs must be found and replayed.
TEST(PdxJPEG, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxJPEG", PdxJPEGFuzzOne), 4);
}

TEST(PdxJPEG, DataWrittenThenReadGivesTheSameBytes) {
  TPDFJPEGImage image;
  TMemoryStream empty;
  image.WriteData(empty);
  // WriteData writes a 4-byte little-endian byte count followed by the data, so an image without
  // data writes four zero bytes.
  EXPECT_EQ(empty.ToString(), std::string(4, '\0')) << "no data: the count only";
  const std::vector<uint8_t> made = EncodeJpeg(Filled(300, 20, 0x2040C0), 80);
  image.LoadFromBytes(std::string(made.begin(), made.end()));
  TMemoryStream written;
  image.WriteData(written);
  const size_t size = made.size();
  // The fourth byte is zero because a 300 by 20 flat picture encodes to far less than 16 MiB.
  EXPECT_EQ(written.ToString().substr(0, 4), std::string({static_cast<char>(size & 0xFF), static_cast<char>(size >> 8),
                                                          static_cast<char>(size >> 16), '\0'}))
      << "little-endian count";
  written.SetPosition(0);
  TPDFJPEGImage back;
  back.ReadData(written);
  EXPECT_EQ(back.Data(), image.Data());
  EXPECT_EQ(back.GetWidth(), 300);
  EXPECT_TRUE(back.Equals(image));
  // A count past the stream's end is refused.
  TMemoryStream lying(std::string("\xFF\xFF\0\0", 4) + "short");
  EXPECT_THROW(back.ReadData(lying), EDecodeError);
}

TEST(PdxJPEG, AssignedImagesShareTheirDataAndCompareEqual) {
  const std::vector<uint8_t> made = EncodeJpeg(Filled(16, 8, 0x808080), 90);
  TPDFJPEGImage first;
  EXPECT_TRUE(first.GetEmpty());
  first.LoadFromBytes(std::string(made.begin(), made.end()));
  EXPECT_FALSE(first.GetEmpty());
  TPDFJPEGImage second;
  second.Assign(first);
  // Equal addresses show that Assign shares one data object rather than copying it.
  EXPECT_EQ(&second.Data(), &first.Data()) << "one shared data";
  EXPECT_TRUE(second.Equals(first));
  TPDFJPEGImage other;
  other.AssignBitmap(Filled(16, 8, 0x808080));
  TPDFJPEGImage copy;
  copy.Assign(other);
  EXPECT_TRUE(copy.Equals(other)) << "without data: the same shared data";
  EXPECT_FALSE(other.Equals(first));
  EXPECT_FALSE(other.GetEmpty()) << "a bitmap without data";
  // While the image holds data, SetWidth and SetHeight do not change the reported size.
  second.SetWidth(100);
  second.SetHeight(100);
  EXPECT_EQ(second.GetWidth(), 16) << "the size comes from the data";
  EXPECT_EQ(second.GetHeight(), 8);
}

TEST(PdxJPEG, DecodesAndEncodesReportTheirStartAndEnd) {
  std::vector<std::pair<TJPEGProgressStage, int>> events;
  TPDFJPEGImage image;
  image.OnProgress = [&](TJPEGProgressStage stage, int percent) { events.emplace_back(stage, percent); };
  // A clock that always reads zero never lets a Running report through. Encode and decode
  // therefore each give only Starting 0 and Ending 100.
  image.ProgressClock = [] { return std::chrono::milliseconds(0); };  // no report while running
  image.AssignBitmap(Filled(8, 8, 0x102030));
  image.SetGrayscale(true);
  TMemoryStream out;
  image.SaveToStream(out);
  image.LoadFromBytes(out.ToString());
  image.GetBitmap();
  const std::vector<std::pair<TJPEGProgressStage, int>> expected = {{TJPEGProgressStage::Starting, 0},
                                                                    {TJPEGProgressStage::Ending, 100},
                                                                    {TJPEGProgressStage::Starting, 0},
                                                                    {TJPEGProgressStage::Ending, 100}};
  EXPECT_EQ(events, expected);
  // The encoded header is parsed directly to confirm that grayscale output wrote one component.
  EXPECT_EQ(ReadJpegHeader(std::span(out.Memory(), static_cast<size_t>(out.GetSize()))).Components, 1)
      << "the grayscale option encodes one component";
}

TEST(PdxJPEG, DefaultsRecordSetsNewImagesOptions) {
  // New images take their options from JPEGDefaults when constructed. Restoring the defaults right
  // after construction keeps other tests unaffected while this image keeps 40, Quarter and Bits8.
  const TJPEGDefaults kept = JPEGDefaults;
  JPEGDefaults.Quality = 40;
  JPEGDefaults.Scale = TJPEGScale::Quarter;
  JPEGDefaults.PixelFormat = TJPEGPixelFormat::Bits8;
  TPDFJPEGImage image;
  JPEGDefaults = kept;
  EXPECT_EQ(image.Quality, 40);
  EXPECT_EQ(image.Scale(), TJPEGScale::Quarter);
  EXPECT_EQ(image.PixelFormat(), TJPEGPixelFormat::Bits8);
  EXPECT_TRUE(image.Smoothing());
  EXPECT_EQ(TPDFJPEGImage().Quality, 90);
}

// Quality 95 keeps flat areas close to their source levels.
std::string JpegOf(const TBitmap& bitmap, bool grayscale = false) {
  const std::vector<uint8_t> made = EncodeJpeg(bitmap, 95, grayscale);
  return {made.begin(), made.end()};
}

// Dark left half, light right half, one grey component: flat 8 × 8 blocks
// decode to their exact levels.
std::string TwoGreysJpeg() {
  // The boundary falls at column 8, so each 8 × 8 block is flat.
  TBitmap bitmap = Filled(16, 8, 0xE0E0E0);
  bitmap.FillRect(0, 0, 8, 8, 0x202020);
  return JpegOf(bitmap, true);
}

// Only the low byte is read, since grey pixels carry the same level in every channel.
int Level(TColor color) { return static_cast<int>(static_cast<uint32_t>(color) & 0xFF); }

// Data whose header reads but whose decode the codec refuses (the frame's
// component names a quantisation table never defined): the end is still
// raised, at 0 %, and the error reaches the caller.
TEST(PdxJPEG, RefusedDecodeReportsItsEndAtZero) {
  std::string jpeg = JpegOf(Filled(16, 16, 0x808080), true);
  const size_t frame = jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  // The 12 bytes from the SOF marker are: marker 2, length 2, precision 1, height 2, width 2,
  // component count 1, component id 1 and sampling 1. The next byte is the first component's table
  // selector.
  constexpr size_t kFirstTableSelector = 12;  // marker, length, precision, sides, count, id, sampling
  // Table 3 is never defined, so loading succeeds but decoding fails.
  jpeg[frame + kFirstTableSelector] = 3;
  std::vector<std::pair<TJPEGProgressStage, int>> events;
  TPDFJPEGImage image;
  image.OnProgress = [&](TJPEGProgressStage stage, int percent) { events.emplace_back(stage, percent); };
  image.LoadFromBytes(jpeg);
  EXPECT_THROW(image.GetBitmap(), EDecodeError);
  const std::vector<std::pair<TJPEGProgressStage, int>> expected = {{TJPEGProgressStage::Starting, 0},
                                                                    {TJPEGProgressStage::Ending, 0}};
  EXPECT_EQ(events, expected);
}

TEST(PdxJPEG, DrawStretchesTheDecodedPictureOverTheRectangle) {
  TBitmap canvas = Filled(100, 50, 0x00FF00);
  TPDFJPEGImage image;
  image.LoadFromBytes(TwoGreysJpeg());
  // The 16 × 8 picture is stretched over 80 × 40 pixels from (10,5), five times in each direction.
  // The left half covers columns 10..49 and the right half covers 50..89.
  image.Draw(canvas, 10, 5, 90, 45);
  EXPECT_NEAR(Level(canvas.Pixel(10, 5)), 0x20, 2) << "the left half over the rectangle's left half";
  EXPECT_NEAR(Level(canvas.Pixel(49, 44)), 0x20, 2);
  EXPECT_NEAR(Level(canvas.Pixel(50, 5)), 0xE0, 2) << "the right half over its right half";
  EXPECT_NEAR(Level(canvas.Pixel(89, 44)), 0xE0, 2);
  // The points just outside on each side show that the right and bottom edges (90 and 45) are
  // exclusive.
  for (auto [x, y] : {std::pair{9, 20}, {90, 20}, {50, 4}, {50, 45}})
    EXPECT_EQ(canvas.Pixel(x, y), 0x00FF00) << "outside the rectangle at " << x << "," << y;

  TBitmap untouched = Filled(20, 20, 0x00FF00);
  TPDFJPEGImage().Draw(untouched, 0, 0, 20, 20);
  EXPECT_EQ(untouched.Pixel(10, 10), 0x00FF00) << "an empty image draws nothing";
}

// The codec reports every row; the image's clock decides which reports are
// raised. Tall, the picture changes its percentage every few rows; short,
// at every row, so that only the clock keeps the reports apart.
TEST(PdxJPEG, RunningDecodeReportsAChangedPercentageAtMostEveryHalfSecond) {
  const std::string tall = JpegOf(Filled(16, 256, 0x808080)), shortPicture = JpegOf(Filled(16, 16, 0x808080));
  struct Case {
    const std::string& jpeg;
    int step;            // milliseconds the clock moves on each reading
    size_t reports;      // at least these many Running reports
    int lastPercent;     // the last one at least
  };
  // The tall picture is tested with clock steps of 1000, 250 and 0 ms. With step 0 the clock never
  // advances, so no Running report may appear. The short picture has 16 rows, so its percentage
  // changes by 6.25 at every row, and only the 500 ms rule limits it to at least 3 reports
  // reaching 50.
  for (const Case& c : {Case{tall, 1000, 10, 90}, Case{tall, 250, 10, 90}, Case{tall, 0, 0, 0},
                        Case{shortPicture, 250, 3, 50}}) {
    std::chrono::milliseconds now{0};
    std::vector<std::pair<int, std::chrono::milliseconds>> running;  // percent, time raised
    TPDFJPEGImage image;
    // Each reading advances the clock by step, so with 250 ms at least two readings separate any
    // two reports.
    image.ProgressClock = [&] { return now += std::chrono::milliseconds(c.step); };
    image.OnProgress = [&](TJPEGProgressStage stage, int percent) {
      if (stage == TJPEGProgressStage::Running) running.emplace_back(percent, now);
    };
    image.LoadFromBytes(c.jpeg);
    image.GetBitmap();
    if (c.reports == 0) {
      EXPECT_TRUE(running.empty()) << "the clock stands still: nothing between start and end";
      continue;
    }
    ASSERT_GE(running.size(), c.reports) << c.step;
    EXPECT_GE(running.back().first, c.lastPercent) << c.step;
    for (size_t i = 1; i < running.size(); ++i) {
      EXPECT_GT(running[i].first, running[i - 1].first) << "only a changed percentage, step " << c.step;
      EXPECT_LE(running[i].first, 100);
      // Consecutive reports must be at least 500 ms apart on this clock.
      EXPECT_GE(running[i].second - running[i - 1].second, std::chrono::milliseconds(500)) << c.step;
    }
  }
}

// The handler runs inside the codec; what it raises still reaches the
// caller, and the image decodes afterwards.
TEST(PdxJPEG, ExceptionFromTheProgressHandlerEndsTheDecode) {
  TPDFJPEGImage image;
  std::chrono::milliseconds now{0};
  // Each reading advances the clock by one second, so the first Running report is raised and the
  // handler throws.
  image.ProgressClock = [&] { return now += std::chrono::seconds(1); };
  image.OnProgress = [](TJPEGProgressStage stage, int) {
    if (stage == TJPEGProgressStage::Running) throw std::runtime_error("stop");
  };
  image.LoadFromBytes(JpegOf(Filled(16, 64, 0x808080)));
  EXPECT_THROW(image.GetBitmap(), std::runtime_error);
  // Once the handler is cleared, a second decode succeeds, so the failed one left the image
  // usable.
  image.OnProgress = nullptr;
  EXPECT_EQ(image.GetBitmap().Height(), 64);
}

// 8-bit colour output maps onto the palette and the bitmap takes a copy of
// it. Grey output cannot use it: the codec's greys stay, so the pixels keep
// their levels instead of taking the palette's colours.
TEST(PdxJPEG, EightBitOutputTakesTheGivenPalette) {
  TBitmap redBlue = Filled(32, 16, 0xFF0000);
  // The left 16 columns take 0x0000FF and the right 16 take 0xFF0000.
  redBlue.FillRect(0, 0, 16, 16, 0x0000FF);
  const std::vector<TColor> palette = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000, 0x00FF00};
  struct Case {
    std::string jpeg;
    bool grayscale;
    bool paletteTaken;
    TColor left, right;
    const char* why;
  };
  const Case cases[] = {
      {JpegOf(redBlue), false, true, 0x0000FF, 0xFF0000, "colour output"},
      {TwoGreysJpeg(), false, false, 0x202020, 0xE0E0E0, "a grey file"},
      {JpegOf(redBlue), true, false, 0x4C4C4C, 0x1D1D1D, "the grayscale option"},
  };
  for (const Case& c : cases) {
    TPDFJPEGImage image;
    image.LoadFromBytes(c.jpeg);
    image.SetPixelFormat(TJPEGPixelFormat::Bits8);
    image.SetGrayscale(c.grayscale);
    image.SetPalette(palette);
    const TBitmap& bitmap = image.GetBitmap();
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit) << c.why;
    EXPECT_EQ(bitmap.Palette() == palette, c.paletteTaken) << c.why;
    // Pixels are sampled two columns in from each edge on the middle row, away from the colour
    // boundary at column 16. The tolerance is 8 per channel.
    const int middle = bitmap.Height() / 2;
    const TColor left = bitmap.Pixel(2, middle), right = bitmap.Pixel(bitmap.Width() - 3, middle);
    for (auto [got, expected] : {std::pair{left, c.left}, {right, c.right}})
      for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>(got >> shift & 0xFF), static_cast<int>(expected >> shift & 0xFF), 8) << c.why;
  }
}

// A palette set after a decode decodes again onto the new colours.
TEST(PdxJPEG, PaletteSetAfterADecodeIsTaken) {
  TBitmap redBlue = Filled(32, 16, 0xFF0000);
  redBlue.FillRect(0, 0, 16, 16, 0x0000FF);
  TPDFJPEGImage image;
  image.LoadFromBytes(JpegOf(redBlue));
  image.SetPixelFormat(TJPEGPixelFormat::Bits8);
  const std::vector<TColor> first = {0x000000, 0xFFFFFF, 0x0000FF, 0xFF0000};
  // The second palette's red is 0x0000FE rather than the first's 0x0000FF, so a pixel shows which
  // palette the decode used.
  const std::vector<TColor> second = {0x00FF00, 0x0000FE, 0xFE0000, 0x808080};
  image.SetPalette(first);
  EXPECT_EQ(image.GetBitmap().Palette(), first);
  image.SetPalette(second);
  const TBitmap& bitmap = image.GetBitmap();
  EXPECT_EQ(bitmap.Palette(), second);
  EXPECT_EQ(bitmap.Pixel(2, 8), 0x0000FE) << "the left half on the new palette's red";
}

TEST(PdxJPEG, FullColourDecodeDropsThePalette) {
  TPDFJPEGImage image;
  image.LoadFromBytes(JpegOf(Filled(16, 16, 0x0000FF)));
  const std::vector<TColor> palette = {0x000000, 0x0000FF};
  image.SetPalette(palette);
  // With full-colour output the palette does not apply.
  EXPECT_EQ(image.GetBitmap().PixelFormat(), TPixelFormat::pf24bit);
  image.SetPixelFormat(TJPEGPixelFormat::Bits8);
  // After switching to 8-bit output, the bitmap carries the codec's own colour map rather than the
  // palette set earlier.
  EXPECT_NE(image.GetBitmap().Palette(), palette) << "the codec's own colour map";
}

}  // namespace
}  // namespace orv::pdx
