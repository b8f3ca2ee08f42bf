/*
 * Checks TovJPXStream as a stream that decodes nothing. It answers one zero byte for each sample
 * that the image dictionary's Width, Height and ColorSpace describe, then the end. ImageDictionary
 * builds that dictionary and leaves ColorSpace out when given null. A second ReadAll checks that
 * Reset starts the zeros again.
 */
#include "JPXDecode.h"

#include <gtest/gtest.h>

#include "FilterTestHelpers.h"
#include "JPXStream.h"
#include "PDDictionary.h"
#include "PDInteger.h"
#include "PDName.h"

namespace orv {
namespace {

std::unique_ptr<TovPDDictionary> ImageDictionary(int32_t width, int32_t height, const char* colorSpace) {
  auto dictionary = std::make_unique<TovPDDictionary>(nullptr);
  dictionary->AddValue("Width", std::make_unique<TovPDInteger>(width, -1, -1));
  dictionary->AddValue("Height", std::make_unique<TovPDInteger>(height, -1, -1));
  // Without this key the stream counts three components a pixel.
  if (colorSpace) dictionary->AddValue("ColorSpace", std::make_unique<TovPDName>(colorSpace, -1, -1));
  return dictionary;
}

// Every sample reads as 0 (a black image), and the data ends after the
// image's samples, so that reading to the end comes to an end.
TEST(JPXDecodeTest, ZerosForEverySampleThenTheEnd) {
  struct {
    int32_t width, height;
    const char* colorSpace;
    size_t expected;
    const char* why;
  } const cases[] = {
      {5, 3, nullptr, 45, "no colour space: three samples a pixel, as the image code reads"},
      {5, 3, "DeviceGray", 15, "gray"},
      {5, 3, "DeviceCMYK", 60, "CMYK"},
      {-5, 3, "DeviceRGB", 0, "a negative width gives no samples"},
  };
  for (const auto& c : cases) {
    auto dictionary = ImageDictionary(c.width, c.height, c.colorSpace);
    TovJPXStream stream(filtertest::MemorySource("\x00\x00\x00\x0CjP  "), dictionary.get());
    // For example, 5 x 3 in DeviceCMYK gives 5 * 3 * 4 = 60 zero bytes. A negative width gives
    // none.
    EXPECT_EQ(filtertest::ReadAll(stream), std::string(c.expected, '\0')) << c.why;
    EXPECT_EQ(stream.LookChar(), -1) << c.why;
    EXPECT_EQ(filtertest::ReadAll(stream).size(), c.expected) << "Reset starts again: " << c.why;
  }
  TovJPXStream bare(filtertest::MemorySource("x"), nullptr);
  EXPECT_EQ(bare.GetChar(), -1) << "no dictionary: no size";
  EXPECT_EQ(bare.GetKind(), TovStreamKind::JPX);
}

}  // namespace
}  // namespace orv
