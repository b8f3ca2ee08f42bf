/*
 * Checks the RTF element helpers: converting pixel lengths to twips with rounding and saturation,
 * escaping UTF-16 text and byte strings for 7-bit RTF, and building the control words for a font
 * style.
 */
#include "ovRTFElement.h"

#include <gtest/gtest.h>

#include "ScreenGuard.h"

namespace orv {
namespace {

TEST(PixelsToTwipsTest, NearestWithHalvesToEven) {
  struct Case {
    double pixels;
    long long twips;
    const char* why;
  } cases[] = {
      {1, 15, "96 pixels per inch: one pixel is 15 twips"},
      {-1, -15, "negative lengths"},
      {0.1, 2, "1.5 twips rounds to the even 2"},
      {0.3, 4, "4.5 twips rounds to the even 4"},
      {0.5, 8, "7.5 twips rounds to 8"},
      {1e300, INT64_MAX, "saturates"},
  };
  // Each case carries its reason, so a failing case names the rule it breaks.
  for (const Case& c : cases) EXPECT_EQ(PixelsToTwips(c.pixels), c.twips) << c.why;
  // With the guard set to 120 for its scope, one pixel becomes 1440 / 120 = 12 twips, so the
  // conversion follows the current screen resolution and not a fixed 96.
  orvtest::ScreenGuard screen(120);
  EXPECT_EQ(PixelsToTwips(1), 12);
}

TEST(EscapeRTFTextTest, BytesEscapesAndUnicodeWords) {
  struct Case {
    std::u16string text;
    std::string expected;
    const char* why;
  } cases[] = {
      {u"a{b}\\c", "a\\{b\\}\\\\c", "braces and backslash escaped"},
      {u"\u00e9", "\\'e9", "Latin-1 as its code-page byte, hex-escaped: RTF is 7-bit"},
      {u"\u00a9", "\\'a9", "a copyright sign once made readers take the file for plain text"},
      {u"\u0100", "\\u256?", "above 255 as \\u"},
      {u"\u20ac", "\\u8364?", "euro sign"},
      {u"\ufffd", "\\u-3?", "above 32767 as a negative number"},
      {u"\U0001F600", "\\u-10179?\\u-8704?", "outside the BMP as two surrogates"},
      {std::u16string(u"ab\0cd", 5), "ab", "stops at the first zero unit"},
      {u"\u0085", "?", "a C1 control outside the code page"},
      {u"\t", "\t", "other bytes unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeRTFText(c.text), c.expected) << c.why;
}

TEST(EscapeRTFBytesTest, HighBytesAsHexAndSyntaxCharactersEscaped) {
  EXPECT_EQ(EscapeRTFBytes("Caf\xE9 {Sans}\\"), "Caf\\'e9 \\{Sans\\}\\\\");
  // Only bytes from 0x80 up become lowercase two-digit hex escapes; 0x7F passes through as a
  // literal byte.
  EXPECT_EQ(EscapeRTFBytes("\x80\xFF\x7F"), "\\'80\\'ff\x7F");
}

TEST(FontStyleWordsTest, OrderBoldItalicStrikeUnderline) {
  // Bold and italic are always written, as \b0 and \i0 when off; strike and underline appear only
  // when set, each after a space.
  EXPECT_EQ(FontStyleWords(0), "\\b0\\i0");
  EXPECT_EQ(FontStyleWords(fsBold | fsItalic | fsUnderline), " \\b \\i \\ul");
  EXPECT_EQ(FontStyleWords(fsStrikeOut | fsUnderline), "\\b0\\i0 \\strike \\ul");
}

}  // namespace
}  // namespace orv
