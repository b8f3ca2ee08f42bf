#include "Metafile.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "FuzzReplay.h"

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
