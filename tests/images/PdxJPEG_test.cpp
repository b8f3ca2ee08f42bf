#include "PdxJPEG.h"

#include <gtest/gtest.h>

#include <string>

#include "FuzzReplay.h"
#include "JpegImage.h"
#include "Streams.h"
#include "TestPaths.h"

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

TEST(PdxJPEG, EmptyImageSavesNothing) {
  TPDFJPEGImage image;
  TMemoryStream out;
  image.SaveToStream(out);
  EXPECT_EQ(out.GetSize(), 0);
}

// What the codec rejects raises; it never returns into the codec.
TEST(PdxJPEG, DamagedDataRaisesTheCodecError) {
  TPDFJPEGImage image;
  EXPECT_THROW(image.LoadFromBytes("\xFF\xD8\xFF\xC0 not a frame"), EJPEGError);
  const std::vector<uint8_t> good = EncodeJpeg(Filled(16, 16, 0x808080), 90);
  const std::string whole(good.begin(), good.end());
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
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0xFFFFFFu);  // 1 - 1: no ink
  image.DecodeUninverted();
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0x000000u);  // full ink
  image.DecodeUninverted();
  EXPECT_EQ(static_cast<uint32_t>(image.GetBitmap().Pixel(1, 1)) & 0xFFFFFF, 0x000000u);
}

TEST(PdxJPEG, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxJPEG", PdxJPEGFuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
