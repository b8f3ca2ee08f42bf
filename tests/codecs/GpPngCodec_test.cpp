#include "GpPngCodec.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

#include "Limits.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TGpPixels Sample(TGpPixelKind kind, int indexBits = 8) {
  TGpPixels p;
  p.Width = 5;
  p.Height = 3;
  p.Kind = kind;
  p.IndexBits = indexBits;
  for (int i = 0; i < 15; ++i) {
    if (kind == TGpPixelKind::Indexed) {
      p.Indices.push_back(static_cast<uint8_t>(i % (1 << indexBits)));
    } else {
      const uint32_t alpha = kind == TGpPixelKind::Argb ? uint32_t(i * 17) : 255u;
      p.Argb.push_back((alpha << 24) | uint32_t(i * 0x0B1723));
    }
  }
  if (kind == TGpPixelKind::Indexed) {
    for (int i = 0; i < (1 << indexBits); ++i) p.Palette.push_back(0xFF000000u | uint32_t(i * 0x010203));
    p.Palette[0] = 0x00123456;  // one transparent entry: a tRNS chunk
    p.ExpandIndices();
  }
  return p;
}

// Stored deflate blocks hold at most 64 KiB: a larger picture spans several.
TEST(GpPngCodec, StoredRowsBeyondOneBlockDecodeToThePicture) {
  TGpPixels pixels;
  pixels.Width = 300;
  pixels.Height = 200;
  pixels.Kind = TGpPixelKind::Argb;
  for (uint32_t i = 0; i < 300 * 200; ++i) pixels.Argb.push_back(i * 0x9E3779B1u);
  const std::string file = EncodePng(pixels, TDeflateEffort::Stored);
  EXPECT_GT(file.size(), pixels.Argb.size() * 4) << "stored, not compressed";
  const auto back = DecodePng(Bytes(file));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Argb, pixels.Argb);
}

TEST(GpPngCodec, EncodedFilesAreValidAndDecodeToThePicture) {
  const bool check = orvtest::HaveTool("pngcheck");
  for (const auto& [pixels, why] : {std::pair{Sample(TGpPixelKind::Rgb), "RGB"},
                                    std::pair{Sample(TGpPixelKind::Argb), "RGBA"},
                                    std::pair{Sample(TGpPixelKind::Indexed, 1), "1-bit palette"},
                                    std::pair{Sample(TGpPixelKind::Indexed, 4), "4-bit palette"},
                                    std::pair{Sample(TGpPixelKind::Indexed, 8), "8-bit palette"}}) {
    // Stored rows (pictures drawn at once) must give the same picture back.
    for (const TDeflateEffort effort : {TDeflateEffort::Default, TDeflateEffort::Stored}) {
      const std::string file = EncodePng(pixels, effort);
      if (check) {
        const auto path = orvtest::ScratchDir() / "encoded.png";
        orvtest::WriteFile(path, file);
        EXPECT_EQ(orvtest::Run({"pngcheck", "-q", path.string()}).exitCode, 0) << why;
      }
      const auto back = DecodePng(Bytes(file));
      ASSERT_TRUE(back) << why;
      EXPECT_EQ(back->Kind, pixels.Kind) << why;
      EXPECT_EQ(back->Argb, pixels.Argb) << why;
      EXPECT_EQ(back->Palette, pixels.Palette) << why;
    }
  }
}

TEST(GpPngCodec, DamagedAndOversizedFilesAreHandled) {
  const std::string good = EncodePng(Sample(TGpPixelKind::Rgb));
  std::string wide = good;
  // IHDR width just past the side limit.
  const uint32_t w = limits::kMaxImageSide + 1;
  for (int i = 0; i < 4; ++i) wide[16 + i] = static_cast<char>(w >> (24 - 8 * i));
  EXPECT_FALSE(DecodePng(Bytes(wide))) << "past the image limits";
  EXPECT_FALSE(DecodePng(Bytes(good.substr(0, 20)))) << "header cut short";
  std::string badType = good;
  badType[25] = 5;
  EXPECT_FALSE(DecodePng(Bytes(badType))) << "colour type 5 does not exist";
  // Cut inside the image data: what was inflated is kept, the rest black.
  const auto cut = DecodePng(Bytes(good.substr(0, good.size() - 20)));
  if (cut) {
    EXPECT_EQ(cut->Argb.size(), 15u);
  }
}

}  // namespace
}  // namespace orv::pdx

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput GpPngCodecFuzzOne
#include "../../fuzz/GpPngCodec_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(GpPngCodec, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("GpPngCodec", GpPngCodecFuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
