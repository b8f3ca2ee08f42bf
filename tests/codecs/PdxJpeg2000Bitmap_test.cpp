#include "PdxJpeg2000Bitmap.h"

#include <gtest/gtest.h>

#include <string>

#include "FuzzReplay.h"
#include "Limits.h"
#include "Streams.h"
#include "TestPaths.h"

#define LLVMFuzzerTestOneInput PdxJpeg2000BitmapFuzzOne
#include "../../fuzz/PdxJpeg2000Bitmap_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

std::string Seed(const char* name) {
  return orvtest::ReadFile(orvtest::SourceDir() / "fuzz/seeds/PdxJpeg2000Bitmap" / name);
}

void ExpectRefused(const std::string& data, const std::string& message) {
  TMemoryStream stream(data);
  TJpeg2000Bitmap bitmap;
  try {
    bitmap.LoadFromStream(stream);
    ADD_FAILURE() << "decoded";
  } catch (const EJpeg2000Error& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(PdxJpeg2000Bitmap, SignaturesChooseTheCodecOrRefuse) {
  ExpectRefused(std::string("\xFF\x4F\xFF\x51\x00", 5), "Unknown JPEG 2000 file type");  // short of 8 bytes
  ExpectRefused("GIF89a.........", "Unknown JPEG 2000 file type");
  std::string cut = Seed("rgb.j2k");
  cut.resize(cut.size() / 4);
  ExpectRefused(cut, "JPEG 2000 image decoding failed");
}

// The precision lives in the SIZ marker: 0 and past 16 bits are refused
// instead of scaled by a shift of their width.
TEST(PdxJpeg2000Bitmap, PrecisionOutsideOneToSixteenIsRefused) {
  const std::string good = Seed("rgb.j2k");
  // SIZ: FF51, length, capabilities, 8 sizes of 4 bytes, component count, then Ssiz of each.
  const size_t ssiz = 4 + 2 + 2 + 32 + 2;
  ASSERT_EQ(static_cast<uint8_t>(good[2]), 0xFF);
  for (const uint8_t ssizValue : {uint8_t{0x1F}, uint8_t{0x25}}) {  // 32 and 38 bits
    std::string bad = good;
    for (size_t c = 0; c < 3; ++c) bad[ssiz + 3 * c] = static_cast<char>(ssizValue);
    ExpectRefused(bad, "JPEG 2000 image decoding failed");
  }
}

// Sizes in the SIZ marker: Xsiz and Ysiz follow its length and capabilities.
TEST(PdxJpeg2000Bitmap, SamplesPastTheBudgetOfTheDataAreRefused) {
  std::string big = Seed("rgb.j2k");
  for (const size_t at : {size_t{8}, size_t{12}}) {
    big[at] = 0, big[at + 1] = 0, big[at + 2] = 0x30, big[at + 3] = 0;  // 12288 × 12288 × 3 from 236 bytes
  }
  ExpectRefused(big, "JPEG 2000 image decoding failed");
  static_assert(limits::JpxSampleBudget(236) == limits::kJpxSampleFloor);
}

TEST(PdxJpeg2000Bitmap, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxJpeg2000Bitmap", PdxJpeg2000BitmapFuzzOne), 3);
}

TEST(PdxJpeg2000Bitmap, NothingToSaveRaisesTheCreationError) {
  TJpeg2000Bitmap empty;
  TMemoryStream out;
  try {
    empty.SaveToStream(out);
    ADD_FAILURE() << "an empty bitmap saved";
  } catch (const EJpeg2000Error& error) {
    EXPECT_STREQ(error.what(), "Failed to create JPEG 2000 image struct for saving");
  }
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_FALSE(empty.Lossless);
  EXPECT_EQ(empty.Quality, 80);
}

}  // namespace
}  // namespace orv::pdx
