/*
 * Tests the Windows-1252 code page: bytes mapped to UTF-16 units and back, encoding that writes
 * '?' for characters outside the page, and conversion of UTF-16 text to UTF-8 and back.
 */
#include "CodePage1252.h"

#include <gtest/gtest.h>

namespace orv::cp1252 {
namespace {

TEST(CodePage1252, HighBytesMapBothWays) {
  struct Case { unsigned char byte; char16_t unit; const char* why; };
  const Case cases[] = {
      {0x80, 0x20AC, "euro sign"},
      {0x92, 0x2019, "right single quote"},
      {0x9F, 0x0178, "Y diaeresis"},
      {0xE9, 0x00E9, "Latin-1 range is identity"},
      {0x41, 0x0041, "ASCII"},
      {0x81, 0x0081, "unassigned byte maps to itself"},
  };
  // Every case must round-trip, so an unassigned byte such as 0x81 must map to the unit of the
  // same value and back.
  for (const auto& c : cases) {
    EXPECT_EQ(ToUnicode(c.byte), c.unit) << c.why;
    EXPECT_EQ(static_cast<unsigned char>(FromUnicode(c.unit)), c.byte) << c.why;
  }
}

TEST(CodePage1252, UnmappableBecomesQuestionMark) {
  EXPECT_EQ(Encode(u"a\u0416b\u4e2d"), "a?b?");
}

TEST(CodePage1252, Utf8RoundTripKeepsSurrogatePairs) {
  // U+1F600 lies outside the Basic Multilingual Plane and is held as a surrogate pair, which the
  // round trip must keep intact.
  std::u16string text = u"caf\u00e9 \u20ac \U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"\u00e9"), "\xc3\xa9");
}

}  // namespace
}  // namespace orv::cp1252
