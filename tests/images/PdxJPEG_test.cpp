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
  EXPECT_THROW(image.LoadFromBytes("\xFF\xD8\xFF\xC0 not a frame"), EDecodeError);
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

TEST(PdxJPEG, DataWrittenThenReadGivesTheSameBytes) {
  TPDFJPEGImage image;
  TMemoryStream empty;
  image.WriteData(empty);
  EXPECT_EQ(empty.ToString(), std::string(4, '\0')) << "no data: the count only";
  const std::vector<uint8_t> made = EncodeJpeg(Filled(300, 20, 0x2040C0), 80);
  image.LoadFromBytes(std::string(made.begin(), made.end()));
  TMemoryStream written;
  image.WriteData(written);
  const size_t size = made.size();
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
  EXPECT_EQ(&second.Data(), &first.Data()) << "one shared data";
  EXPECT_TRUE(second.Equals(first));
  TPDFJPEGImage other;
  other.AssignBitmap(Filled(16, 8, 0x808080));
  TPDFJPEGImage copy;
  copy.Assign(other);
  EXPECT_TRUE(copy.Equals(other)) << "without data: the same shared data";
  EXPECT_FALSE(other.Equals(first));
  EXPECT_FALSE(other.GetEmpty()) << "a bitmap without data";
  second.SetWidth(100);
  second.SetHeight(100);
  EXPECT_EQ(second.GetWidth(), 16) << "the size comes from the data";
  EXPECT_EQ(second.GetHeight(), 8);
}

TEST(PdxJPEG, DecodesAndEncodesReportTheirStartAndEnd) {
  std::vector<std::pair<TJPEGProgressStage, int>> events;
  TPDFJPEGImage image;
  image.OnProgress = [&](TJPEGProgressStage stage, int percent) { events.emplace_back(stage, percent); };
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
  EXPECT_EQ(ReadJpegHeader(std::span(out.Memory(), static_cast<size_t>(out.GetSize()))).Components, 1)
      << "the grayscale option encodes one component";
}

TEST(PdxJPEG, DefaultsRecordSetsNewImagesOptions) {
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

}  // namespace
}  // namespace orv::pdx
