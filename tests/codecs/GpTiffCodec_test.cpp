#include "GpTiffCodec.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <string>

#include "FuzzReplay.h"
#include "LibtiffFax.h"
#include "PeerImages.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(GpTiffCodec, EncodedPagesDecodeToThePicture) {
  for (const TGpPixelKind kind : {TGpPixelKind::Rgb, TGpPixelKind::Argb}) {
    TGpPixels p;
    p.Width = 6;
    p.Height = 4;
    p.Kind = kind;
    for (int i = 0; i < 24; ++i)
      p.Argb.push_back((kind == TGpPixelKind::Argb ? uint32_t(128 + i * 5) << 24 : 0xFF000000u) |
                       uint32_t(i * 0x050301));
    const auto back = DecodeTiff(Bytes(EncodeTiff(p)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Kind, kind);
    // libtiff premultiplies; undoing it may be off by one.
    EXPECT_EQ(orvtest::CountDifferentPixels(p.Argb, *back, 1), 0);
  }
}

// 20 × 12 text-like strokes, 1 for black.
std::string Strokes() {
  std::string rows(3 * 12, '\0');
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x)
      if (y % 6 == 0 || (x + y) % 5 == 0) rows[static_cast<size_t>(y * 3 + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return rows;
}

// A one-bit page's rows come as stored, five at a time; the reader stops at
// a row it cannot decode, and takes no picture of another depth.
TEST(GpTiffCodec, OneBitRowsComeABandAtATimeUntilARowFails) {
  const auto path = orvtest::ScratchDir() / "strokes.tif";
  const orvtest::TLibtiffFax fax = orvtest::LibtiffFax(path, Strokes(), 20, 12, COMPRESSION_CCITTFAX4);
  const std::string file = orvtest::ReadFile(path);
  TGpTiffBitRows rows(Bytes(file));
  ASSERT_EQ(rows.Width(), 20);
  ASSERT_EQ(rows.Height(), 12);
  std::string read(3 * 12, '\0');
  for (size_t at = 0; at < read.size(); at += 15)
    EXPECT_EQ(rows.ReadRows({reinterpret_cast<uint8_t*>(read.data()) + at, std::min<size_t>(15, read.size() - at)}),
              at + 15 < read.size());
  EXPECT_EQ(read, Strokes());

  // A strip whose first row holds codes no row may hold: nothing is read.
  std::string damaged = file;
  const size_t strip = damaged.find(fax.raw);
  ASSERT_NE(strip, std::string::npos);
  for (size_t at = strip; at < strip + fax.raw.size(); ++at) damaged[at] = static_cast<char>(at % 7);
  EXPECT_FALSE(TGpTiffBitRows(Bytes(damaged)).ReadRows({reinterpret_cast<uint8_t*>(read.data()), 3}));

  TGpPixels rgb;
  rgb.Width = rgb.Height = 2;
  rgb.Argb.assign(4, 0xFF102030);
  EXPECT_EQ(TGpTiffBitRows(Bytes(EncodeTiff(rgb))).Width(), 0);
}

TEST(GpTiffCodec, RefusesWhatIsNoTiff) {
  EXPECT_FALSE(DecodeTiff(Bytes(std::string("II*\0\x08\0\0\0garbage", 15))));
  EXPECT_FALSE(DecodeTiff(Bytes("")));
}

}  // namespace
}  // namespace orv::pdx

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput GpTiffCodecFuzzOne
#include "../../fuzz/GpTiffCodec_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(GpTiffCodec, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("GpTiffCodec", GpTiffCodecFuzzOne), 3);
}

}  // namespace
}  // namespace orv::pdx
