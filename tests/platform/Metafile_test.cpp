#include "Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "FuzzReplay.h"
#include "Limits.h"
#include "Screen.h"

namespace orv {
namespace {

TEST(Metafile, StretchedBitmapSurvivesSaveLoadAndPlayback) {
  TBitmap tile(2, 2);
  tile.SetPixel(0, 0, clRed);
  tile.SetPixel(1, 1, clBlue);
  TMetafile metafile(20, 10);
  metafile.StretchDraw(10, 0, 20, 10, tile);  // right half, each pixel 5 × 5

  std::vector<uint8_t> file = metafile.SaveToBytes();
  EXPECT_EQ(GetLE32(file, 0), 1u);
  EXPECT_EQ(GetLE32(file, 40), 0x464D4520u);
  EXPECT_EQ(GetLE32(file, 48), file.size());
  EXPECT_EQ(GetLE32(file, 52), 3u);  // header, picture, end

  TMetafile loaded;
  loaded.LoadFromBytes(file);
  EXPECT_EQ(loaded.Width(), 20);
  EXPECT_EQ(loaded.Height(), 10);
  EXPECT_EQ(loaded.RecordCount(), 1);
  std::unique_ptr<TBitmap> pixels = loaded.Rasterize();
  EXPECT_EQ(pixels->Pixel(2, 2), clWhite);
  EXPECT_EQ(pixels->Pixel(12, 2), clRed);
  EXPECT_EQ(pixels->Pixel(18, 8), clBlue);
  EXPECT_EQ(pixels->Pixel(18, 2), clWhite);
}

TEST(Metafile, DamagedFilesRaise) {
  TMetafile source(4, 4);
  source.StretchDraw(0, 0, 4, 4, TBitmap(1, 1));
  std::vector<uint8_t> good = source.SaveToBytes();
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
      {std::vector<uint8_t>(good.begin(), good.begin() + 60), "cut inside the header"},
      {patched(40, 0), "no signature"},
      {patched(4, 4000), "header longer than the file"},
      {patched(108 + 4, 0x7FFFFFF0), "record longer than the file"},
      {patched(108 + 4, 6), "record size below its own fields"},
      {std::vector<uint8_t>(good.begin(), good.end() - 20), "no end-of-file record"},
      {patched(32, 0x7FFFFFFF), "frame beyond the image limits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TMetafile metafile(3, 3);
    EXPECT_THROW(metafile.LoadFromBytes(c.bytes), EInvalidGraphic);
    EXPECT_EQ(metafile.Width(), 3);
  }
}

TEST(Metafile, RecordPointingOutsideItselfRaisesOnPlayback) {
  TMetafile source(4, 4);
  source.StretchDraw(0, 0, 4, 4, TBitmap(1, 1));
  std::vector<uint8_t> file = source.SaveToBytes();
  SetLE32(file, 108 + 60, 0x10000);  // pixel data size of the picture record
  TMetafile loaded;
  loaded.LoadFromBytes(file);
  EXPECT_THROW(loaded.Rasterize(), EInvalidGraphic);
}

}  // namespace
}  // namespace orv

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput MetafileFuzzOne
#include "../../fuzz/Metafile_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

TEST(Metafile, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("Metafile", MetafileFuzzOne), 2);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The Windows form of the picture: the placeable header with its checksum,
// the window over the frame, the same bitmap stretched over the same
// rectangle, the end record, and sizes in words that add up.
TEST(Metafile, WindowsFormHoldsTheSameStretchedBitmap) {
  TBitmap tile(2, 2);
  tile.SetPixel(0, 0, clRed);
  TMetafile metafile(20, 10);
  metafile.StretchDraw(10, 0, 20, 10, tile);
  const std::vector<uint8_t> emf = metafile.SaveToBytes();
  metafile.SetEnhanced(false);
  const std::vector<uint8_t> wmf = metafile.SaveToBytes();

  EXPECT_EQ(GetLE32(wmf, 0), 0x9AC6CDD7u);
  EXPECT_EQ(GetLE16(wmf, 10), 20u);
  EXPECT_EQ(GetLE16(wmf, 12), 10u);
  EXPECT_EQ(GetLE16(wmf, 14), static_cast<uint32_t>(ScreenPixelsPerInch())) << "the frame is in screen pixels";
  uint16_t checksum = 0;
  for (size_t at = 0; at < 20; at += 2) checksum ^= GetLE16(wmf, at);
  EXPECT_EQ(GetLE16(wmf, 20), checksum);
  EXPECT_EQ(GetLE32(wmf, 28) * 2, wmf.size() - 22) << "file size in words after the placeable header";
  // Window origin, then extent (y before x).
  EXPECT_EQ(GetLE16(wmf, 44), 0x020Bu);
  EXPECT_EQ(GetLE16(wmf, 54), 0x020Cu);
  EXPECT_EQ(GetLE16(wmf, 56), 10u);
  EXPECT_EQ(GetLE16(wmf, 58), 20u);
  const size_t dib = 60;
  const size_t dibBytes = emf.size() - 108 - 20 - 80;
  EXPECT_EQ(GetLE32(wmf, dib) * 2, 28 + dibBytes);
  EXPECT_EQ(GetLE32(wmf, 34), GetLE32(wmf, dib)) << "the largest record";
  EXPECT_EQ(GetLE16(wmf, dib + 4), 0x0F43u);
  EXPECT_EQ(GetLE32(wmf, dib + 6), 0x00CC0020u) << "copied";
  const uint32_t fields[] = {2, 2, 0, 0, 10, 10, 0, 10};  // source h, w, y, x; destination h, w, y, x
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(GetLE16(wmf, dib + 12 + 2 * i), fields[i]) << "field " << i;
  EXPECT_TRUE(std::equal(emf.begin() + 108 + 80, emf.end() - 20, wmf.begin() + dib + 28)) << "the same bitmap";
  const std::vector<uint8_t> end(wmf.end() - 6, wmf.end());
  EXPECT_EQ(end, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0}));
}

// A frame wider than 16 bits is written with its logical units doubled
// until it fits; a bitmap wider than the source fields hold still raises.
TEST(Metafile, WindowsFormScalesAFrameBeyondSixteenBits) {
  TMetafile metafile(40000, 1);
  metafile.SetEnhanced(false);
  const std::vector<uint8_t> wmf = metafile.SaveToBytes();
  EXPECT_EQ(GetLE16(wmf, 10), 20000u) << "two pixels a unit";
  EXPECT_EQ(GetLE16(wmf, 14), static_cast<uint32_t>(std::lround(ScreenPixelsPerInch() / 2.0)));
  TMetafile wide(10, 1);
  wide.StretchDraw(0, 0, 10, 1, TBitmap(40000, 1));
  wide.SetEnhanced(false);
  EXPECT_THROW(wide.SaveToBytes(), EInvalidGraphic);
}

TEST(Metafile, ClearForgetsSizeRecordsAndForm) {
  TMetafile metafile(4, 4);
  metafile.StretchDraw(0, 0, 4, 4, TBitmap(1, 1));
  metafile.SetEnhanced(false);
  metafile.Clear();
  EXPECT_EQ(metafile.Width(), 0);
  EXPECT_EQ(metafile.RecordCount(), 0);
  EXPECT_TRUE(metafile.Enhanced());
  EXPECT_THROW(metafile.SetSize(-1, 4), EInvalidGraphic);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// Recording stops at the record limit: the record that would cross it is
// refused and the metafile keeps what it had.
TEST(Metafile, RecordingStopsAtTheRecordLimit) {
  TMetafile metafile(1, 1);
  const std::vector<uint8_t> record = {59, 0, 0, 0, 8, 0, 0, 0};  // EMR_BEGINPATH
  size_t added = 0;
  while (metafile.AppendRecord(record)) ++added;
  EXPECT_EQ(added + 1, limits::kMaxMetafileRecords) << "as a reader counts them, with the end record";
  EXPECT_EQ(metafile.Records().size(), added * record.size());
}

}  // namespace
}  // namespace orv
