#include "Bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ByteOrder.h"
#include "FuzzReplay.h"
#include "Limits.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// A picture with a different colour in every pixel of a small region, so a
// row or column that lands in the wrong place shows.
TBitmap Pattern(int width, int height, TPixelFormat format) {
  TBitmap bitmap(width, height, format);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, (x * 37 + y * 101) * 0x010307 & 0xFFFFFF);
  return bitmap;
}

void ExpectSamePixels(const TBitmap& expected, const TBitmap& actual) {
  ASSERT_EQ(expected.Width(), actual.Width());
  ASSERT_EQ(expected.Height(), actual.Height());
  for (int y = 0; y < expected.Height(); ++y)
    for (int x = 0; x < expected.Width(); ++x)
      ASSERT_EQ(expected.Pixel(x, y), actual.Pixel(x, y)) << "at " << x << "," << y;
}

TEST(Bitmap, BmpRoundTripKeepsPixelsInEveryFormat) {
  struct Case {
    TPixelFormat format;
    int width, height;
    const char* why;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 13, 3, "1 bit, row padded from 2 to 4 bytes"},
      {TPixelFormat::pf4bit, 7, 5, "4 bits, odd width ends in half a byte"},
      {TPixelFormat::pf8bit, 5, 4, "8 bits, palette of 256"},
      {TPixelFormat::pf24bit, 3, 2, "24 bits, 9-byte rows padded to 12"},
      {TPixelFormat::pf32bit, 4, 3, "32 bits, no padding"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TBitmap original = Pattern(c.width, c.height, c.format);
    TBitmap loaded;
    loaded.LoadFromBytes(original.SaveToBytes());
    EXPECT_EQ(loaded.PixelFormat(), c.format);
    EXPECT_EQ(loaded.Palette(), original.Palette());
    ExpectSamePixels(original, loaded);
    // The packed form is the file without its 14-byte file header.
    const std::vector<uint8_t> file = original.SaveToBytes(), dib = original.SaveToDib();
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 14, file.end()), dib);
    // A memory stream is read from its position on, and left at its end.
    TMemoryStream stream;
    TRawBytes prefixed{'x', 'y', 'z'};
    prefixed.insert(prefixed.end(), file.begin(), file.end());
    stream.Assign(prefixed);
    stream.SetPosition(3);
    TBitmap streamed;
    streamed.LoadFromStream(stream);
    ExpectSamePixels(original, streamed);
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    // Saved into a memory stream, empty (its buffer taken over) or not
    // (appended to): the same file, the position at its end.
    for (const std::string before : {"", "ab"}) {
      TMemoryStream saved;
      saved.Write(before.data(), static_cast<int32_t>(before.size()));
      original.SaveToStream(saved);
      EXPECT_EQ(saved.ToString(), before + std::string(file.begin(), file.end()));
      EXPECT_EQ(saved.GetPosition(), saved.GetSize());
    }
  }
}

TEST(Bitmap, FileHeaderDescribesBottomUpRows) {
  TBitmap bitmap(2, 2);
  bitmap.SetPixel(0, 0, clRed);  // top-left
  std::vector<uint8_t> file = bitmap.SaveToBytes();
  ASSERT_EQ(file.size(), 14u + 40 + 2 * 8);
  EXPECT_EQ(GetLE32(file, 2), file.size());
  EXPECT_EQ(GetLE32(file, 10), 54u);
  EXPECT_EQ(GetLE32(file, 14), 40u);
  EXPECT_EQ(GetLE16(file, 28), 24u);
  // The top row comes last: red as blue-green-red is 00 00 FF.
  EXPECT_EQ(file[54 + 8], 0x00);
  EXPECT_EQ(file[54 + 8 + 2], 0xFF);
  EXPECT_EQ(file[54 + 2], 0xFF);  // bottom-left stays white
}

// A BMP with a core (OS/2) header and a top-down info-header file, built
// byte by byte.
std::vector<uint8_t> CoreHeaderBmp() {
  std::vector<uint8_t> f{'B', 'M'};
  PutLE32(f, 14 + 12 + 6 + 4);
  PutLE32(f, 0);
  PutLE32(f, 14 + 12 + 6);
  PutLE32(f, 12);
  PutLE16(f, 2);  // width
  PutLE16(f, 1);  // height
  PutLE16(f, 1);
  PutLE16(f, 1);  // bits
  f.insert(f.end(), {0, 0, 255, 0, 255, 0});  // red, green (BGR triples)
  f.insert(f.end(), {0x40, 0, 0, 0});         // pixels 0 then 1
  return f;
}

TEST(Bitmap, ReadsCoreHeaderAndTopDownFiles) {
  TBitmap core;
  core.LoadFromBytes(CoreHeaderBmp());
  EXPECT_EQ(core.Pixel(0, 0), clRed);
  EXPECT_EQ(core.Pixel(1, 0), clLime);

  TBitmap source = Pattern(3, 4, TPixelFormat::pf24bit);
  std::vector<uint8_t> file = source.SaveToBytes();
  // Flip to top-down: negative height, rows reversed.
  SetLE32(file, 22, static_cast<uint32_t>(-4));
  std::vector<uint8_t> flipped(file.begin(), file.begin() + 54);
  for (int row = 3; row >= 0; --row) flipped.insert(flipped.end(), file.begin() + 54 + row * 12, file.begin() + 54 + (row + 1) * 12);
  TBitmap topDown;
  topDown.LoadFromBytes(flipped);
  ExpectSamePixels(source, topDown);
}

TEST(Bitmap, DamagedFilesRaiseAndLeaveTheBitmapAlone) {
  std::vector<uint8_t> good = TBitmap(4, 4).SaveToBytes();
  auto patched = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> f = good;
    SetLE32(f, at, value);
    return f;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {{}, "empty"},
      {{'B', 'M', 0, 0}, "shorter than the file header"},
      {{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "not a bitmap"},
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "pixel data one byte short"},
      {patched(14, 200), "info header longer than the file"},
      {patched(30, 1), "run-length compression"},
      {patched(18, limits::kMaxImageSide + 1), "wider than the image limit"},
      {patched(46, 0x10000), "palette claims more colours than the file holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TBitmap bitmap(1, 1);
    EXPECT_THROW(bitmap.LoadFromBytes(c.bytes), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 1);
  }
}

// A white 24-bit bitmap is filled in one pass: its pixels all ones, the row
// padding zero in the file, also when resizing one that was drawn on.
TEST(Bitmap, WhiteRowsKeepZeroPaddingWhateverTheWidth) {
  constexpr size_t kHeaders = 54;
  for (int width = 1; width <= 5; ++width) {
    TBitmap bitmap(3, 3);
    bitmap.FillRect(0, 0, 3, 3, 0x123456);
    bitmap.SetSize(width, 2);
    const std::vector<uint8_t> file = bitmap.SaveToBytes();
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    ASSERT_EQ(file.size(), kHeaders + 2 * stride) << width;
    for (size_t i = 0; i < 2 * stride; ++i)
      ASSERT_EQ(file[kHeaders + i], i % stride < size_t(width) * 3 ? 0xFF : 0) << "width " << width << ", byte " << i;
  }
}

// A bitmap its caller writes whole is not cleared first, but its row
// padding is zero, in its rows as in the file, even in memory that held
// other bytes just before (freed blocks of the same size, which the
// allocator hands out again: some to the palette, one to the rows).
TEST(Bitmap, UnsetBitmapsWriteZeroRowPaddingOverReusedMemory) {
  struct Case {
    TPixelFormat format;
    int width;
    const char* why;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 13, "1 bit: 2 pixel bytes, 2 padding"},
      {TPixelFormat::pf4bit, 7, "4 bits: 4 pixel bytes, the last half used, none padding"},
      {TPixelFormat::pf4bit, 9, "4 bits: 5 pixel bytes, 3 padding"},
      {TPixelFormat::pf8bit, 5, "8 bits: 3 padding"},
      {TPixelFormat::pf24bit, 1, "24 bits: 3 pixel bytes, 1 padding"},
      {TPixelFormat::pf24bit, 1275, "24 bits: a reduced scan's odd width, 3 padding"},
      {TPixelFormat::pf24bit, 4, "24 bits: no padding"},
  };
  constexpr int kHeight = 5;
  constexpr uint8_t kDirt = 0xA5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const int bits = TBitmap(1, 1, c.format).BitsPerPixel();
    const size_t used = (size_t(c.width) * bits + 7) / 8, stride = (size_t(c.width) * bits + 31) / 32 * 4;
    {
      std::vector<std::vector<uint8_t>> dirt(4, std::vector<uint8_t>(stride * kHeight, kDirt));
      ASSERT_EQ(dirt.back().back(), kDirt);
    }
    TBitmap bitmap(c.width, kHeight, c.format, TBitmapFill::Unset);
    for (int y = 0; y < kHeight; ++y) {
      const auto row = bitmap.ScanLine(y);
      ASSERT_EQ(row.size(), stride);
      EXPECT_EQ(static_cast<size_t>(std::count(row.begin() + static_cast<std::ptrdiff_t>(used), row.end(), 0)),
                stride - used)
          << "row " << y << ": padding bytes not zero";
      for (size_t i = 0; i < used; ++i) row[i] = static_cast<uint8_t>(y * 31 + i);
    }
    const std::vector<uint8_t> file = bitmap.SaveToBytes();
    const size_t rows = GetLE32(file, 10);
    ASSERT_EQ(file.size(), rows + stride * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      const size_t at = rows + size_t(kHeight - 1 - y) * stride;  // rows bottom-up
      for (size_t i = 0; i < stride; ++i)
        ASSERT_EQ(file[at + i], i < used ? static_cast<uint8_t>(y * 31 + i) : 0) << "row " << y << ", byte " << i;
    }
  }
}

// Rows held in another layout (here three bytes of other data after each)
// write the file the bitmap itself writes: pixel bytes taken, padding zero.
TEST(Bitmap, FileOfRowsHeldElsewhereIsTheBitmapsFile) {
  struct Case {
    TPixelFormat format;
    int width, height;
    const char* why;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 13, 3, "1 bit, row ends mid-byte"},
      {TPixelFormat::pf4bit, 7, 2, "4 bits, odd width"},
      {TPixelFormat::pf8bit, 5, 4, "8 bits, 3 padding bytes"},
      {TPixelFormat::pf24bit, 3, 2, "24 bits, 9-byte rows padded to 12"},
      {TPixelFormat::pf24bit, 1, 1, "24 bits, one pixel"},
      {TPixelFormat::pf32bit, 3, 2, "32 bits, no padding"},
  };
  constexpr size_t kOther = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const TBitmap bitmap = Pattern(c.width, c.height, c.format);
    const size_t used = (size_t(c.width) * bitmap.BitsPerPixel() + 7) / 8, stride = used + kOther;
    std::vector<uint8_t> rows(stride * c.height, 0xEE);
    for (int y = 0; y < c.height; ++y) std::copy_n(bitmap.ScanLine(y).data(), used, rows.data() + y * stride);
    const TRawBytes file = TBitmap::FileOfRows(c.width, c.height, c.format, bitmap.Palette(), rows, stride);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), bitmap.SaveToBytes());
    EXPECT_TRUE(std::ranges::equal(bitmap.SaveToRawBytes(), bitmap.SaveToBytes()));
    EXPECT_THROW(TBitmap::FileOfRows(c.width, c.height, c.format, bitmap.Palette(),
                                     std::span(rows).first(rows.size() - kOther - 1), stride),
                 EInvalidGraphic)
        << "the last row short of a byte";
  }
  const std::vector<TColor> three{clBlack, clWhite, clRed};
  EXPECT_THROW(TBitmap::FileOfRows(8, 1, TPixelFormat::pf1bit, three, std::vector<uint8_t>(1), 1), EInvalidGraphic)
      << "three colours in a two-colour palette";
  EXPECT_THROW(TBitmap::FileOfRows(1, 3, TPixelFormat::pf24bit, {}, std::vector<uint8_t>(16), SIZE_MAX / 2),
               EInvalidGraphic)
      << "a stride whose rows lie past any size";
}

TEST(Bitmap, SizeBeyondThePixelBudgetRaises) {
  EXPECT_THROW(TBitmap(limits::kMaxImageSide + 1, 1), EInvalidGraphic);
  EXPECT_THROW(TBitmap(1 << 15, 1 << 14), EInvalidGraphic);  // 2^29 pixels
  EXPECT_THROW(TBitmap(-1, 5), EInvalidGraphic);
  EXPECT_THROW(TBitmap(1, 1, TPixelFormat::pf16bit), EInvalidGraphic);
}

TEST(Bitmap, IndexedFormatsStoreTheNearestPaletteColour) {
  TBitmap bitmap(2, 1, TPixelFormat::pf1bit);
  bitmap.SetPixel(0, 0, 0x303030);  // dark grey -> black
  bitmap.SetPixel(1, 0, 0xD0D0D0);  // light grey -> white
  EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
  EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);

  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetPalette({clRed, clBlue});
  bitmap.SetPixelIndex(1, 0, 1);
  EXPECT_EQ(bitmap.Pixel(1, 0), clBlue);
  EXPECT_THROW(bitmap.SetPalette(std::vector<TColor>(257, clRed)), EInvalidGraphic);
}

TEST(Bitmap, KeptPaletteLookupsEqualAFullSearch) {
  // Every colour searched against every entry: what SetPixel stores must be
  // the nearest entry (the first of equals), also after the palette changes.
  auto nearest = [](const std::vector<TColor>& palette, TColor rgb) {
    size_t best = 0;
    int bestDistance = INT32_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
      int dr = (palette[i] & 0xFF) - (rgb & 0xFF), dg = (palette[i] >> 8 & 0xFF) - (rgb >> 8 & 0xFF),
          db = (palette[i] >> 16 & 0xFF) - (rgb >> 16 & 0xFF);
      if (dr * dr + dg * dg + db * db < bestDistance) bestDistance = dr * dr + dg * dg + db * db, best = i;
    }
    return static_cast<uint8_t>(best);
  };
  TBitmap bitmap(64, 64, TPixelFormat::pf8bit);
  std::vector<TColor> palettes[] = {bitmap.Palette(), {clRed, clBlue, clBlack, clWhite}, {0x101010, 0x101010, 0xF0F0F0}};
  for (const auto& palette : palettes) {
    bitmap.SetPalette(palette);
    for (int i = 0; i < 64 * 64; ++i) {
      const TColor rgb = (i * 2654435761u) & 0xFFFFFF;
      bitmap.SetPixel(i % 64, i / 64, rgb);
      ASSERT_EQ(bitmap.PixelIndex(i % 64, i / 64), nearest(palette, rgb)) << std::hex << rgb;
    }
  }
}

TEST(Bitmap, DrawingClipsAndHonoursTheCopyMode) {
  TBitmap source(2, 2);
  source.FillRect(0, 0, 2, 2, 0x00FF00FF);  // magenta
  TBitmap target(3, 3);
  target.FillRect(0, 0, 3, 3, 0x0000FFFF);  // yellow
  target.SetCopyMode(TCopyMode::cmSrcAnd);
  target.Draw(2, 2, source);  // only one pixel inside
  EXPECT_EQ(target.Pixel(2, 2), 0x0000FF);  // yellow AND magenta = red
  EXPECT_EQ(target.Pixel(1, 1), 0x00FFFF);

  TBitmap stretched(4, 2);
  TBitmap two(2, 1);
  two.SetPixel(0, 0, clBlack);
  stretched.StretchDraw(0, 0, 4, 2, two);
  EXPECT_EQ(stretched.Pixel(1, 1), clBlack);
  EXPECT_EQ(stretched.Pixel(2, 0), clWhite);
}

// The JPEG tools read and write BMP files: our file must be one they accept,
// and theirs one we read.
TEST(Bitmap, PeerToolsReadOurFilesAndWeReadTheirs) {
  if (!orvtest::HaveTool("cjpeg") || !orvtest::HaveTool("djpeg")) GTEST_SKIP() << "libjpeg tools missing";
  auto dir = orvtest::ScratchDir();
  TBitmap source(16, 8);
  source.FillRect(0, 0, 8, 8, clBlack);
  std::vector<uint8_t> ours = source.SaveToBytes();
  orvtest::WriteFile(dir / "ours.bmp", std::string(ours.begin(), ours.end()));
  auto jpeg = orvtest::Run({"cjpeg", "-quality", "100", "-outfile", (dir / "ours.jpg").string(), (dir / "ours.bmp").string()});
  ASSERT_EQ(jpeg.exitCode, 0);
  auto bmp = orvtest::Run({"djpeg", "-bmp", "-outfile", (dir / "theirs.bmp").string(), (dir / "ours.jpg").string()});
  ASSERT_EQ(bmp.exitCode, 0);
  std::string theirs = orvtest::ReadFile(dir / "theirs.bmp");
  TBitmap loaded;
  loaded.LoadFromBytes(std::span(reinterpret_cast<const uint8_t*>(theirs.data()), theirs.size()));
  ASSERT_EQ(loaded.Width(), 16);
  ASSERT_EQ(loaded.Height(), 8);
  EXPECT_LT(loaded.Pixel(2, 4) & 0xFF, 0x20);
  EXPECT_GT(loaded.Pixel(13, 4) & 0xFF, 0xE0);
}

}  // namespace
}  // namespace orv

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput BitmapFuzzOne
#include "../../fuzz/Bitmap_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

TEST(Bitmap, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("Bitmap", BitmapFuzzOne), 6);
}

}  // namespace
}  // namespace orv
