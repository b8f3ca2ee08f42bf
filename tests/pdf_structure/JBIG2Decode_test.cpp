/*
 * Checks that TovJBIG2Decode refuses data holding no decodable page. Also checks TovJBIG2Stream as
 * a carrier that keeps a source, optional globals and a polarity taken from a Decode array, and
 * produces no bytes itself. Each decoder case calls Decode and DecodeWithGlobals on one decoder,
 * then expects width and height of zero, so a failed decode leaves no size behind.
 */
#include "JBIG2Decode.h"

#include <gtest/gtest.h>

#include "FilterTestHelpers.h"
#include "JBIG2Stream.h"
#include "PDArray.h"
#include "PDInteger.h"
#include "PDReal.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

// Views the string's bytes as unsigned without copying; the span is valid only while the string
// lives.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

TEST(JBIG2DecodeTest, DataWithoutAPageGivesNoBitmapAndNoSize) {
  const std::string cases[] = {
      "",
      std::string(100, '\xFF'),
      // A page information segment claiming 2^31 x 2^31 pixels, then nothing.
      filtertest::Hex("00000000 30 00 01 00000013 80000000 80000000 00000000 00000000 00 0000"),
  };
  for (const std::string& data : cases) {
    TovJBIG2Decode decoder;
    EXPECT_FALSE(decoder.Decode(Bytes(data), true).has_value()) << data.size() << " bytes";
    // The same bytes also serve as globals, so neither input can supply a page.
    EXPECT_FALSE(decoder.DecodeWithGlobals(Bytes(data), Bytes(data), true).has_value());
    EXPECT_EQ(decoder.GetWidth(), 0);
    EXPECT_EQ(decoder.GetHeight(), 0);
  }
}

std::unique_ptr<TovPDArray> DecodeArray(std::initializer_list<double> values) {
  auto array = std::make_unique<TovPDArray>(nullptr);
  for (double v : values) {
    // Values equal to their int32 truncation become TovPDInteger; the rest become TovPDReal.
    if (v == static_cast<int32_t>(v)) {
      array->Add(std::make_unique<TovPDInteger>(static_cast<int32_t>(v), -1, -1));
    } else {
      array->Add(std::make_unique<TovPDReal>(v, -1, -1));
    }
  }
  return array;
}

TEST(JBIG2StreamTest, DecodeArrayStartingWithOneInvertsThePolarity) {
  struct {
    std::initializer_list<double> decode;
    bool polarity;
    const char* why;
  } const cases[] = {
      {{1, 0}, false, "[1 0] inverts"},
      {{0, 1}, true, "[0 1] is the default"},
      {{}, true, "an empty array changes nothing"},
      {{1.0, 0}, false, "a real 1.0 counts as 1"},
  };
  for (const auto& c : cases) {
    TovJBIG2Stream stream(filtertest::MemorySource("data"));
    // A fresh stream has polarity true before any Decode array is set.
    EXPECT_TRUE(stream.GetPolarity());
    stream.SetDecodeArray(*DecodeArray(c.decode));
    EXPECT_EQ(stream.GetPolarity(), c.polarity) << c.why;
  }
}

TEST(JBIG2StreamTest, CarriesSourceAndGlobalsButDecodesNothing) {
  auto source = filtertest::MemorySource("page");
  auto globals = filtertest::MemorySource("globals");
  TovJBIG2Stream stream(source);
  EXPECT_EQ(stream.GetGlobals(), nullptr);
  stream.SetGlobals(globals);
  EXPECT_EQ(stream.GetGlobals(), globals.get());
  EXPECT_EQ(stream.GetSource(), source.get());
  EXPECT_EQ(stream.GetKind(), TovStreamKind::JBIG2);
  EXPECT_EQ(stream.GetLength(), 0);
  EXPECT_EQ(stream.GetChar(), -1);
  // Reset throws even though a source is set, since this stream type decodes nothing.
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
