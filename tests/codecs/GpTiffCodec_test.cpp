#include "GpTiffCodec.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

#include "PeerImages.h"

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
