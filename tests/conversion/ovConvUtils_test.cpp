/*
 * Tests the conversion utilities: unit factors in screen pixels, which follow the resolution set
 * through ScreenGuard, one-based text search and slicing, case-blind replacement, hex text, page
 * range parsing and the replaceable text measurer. Page ranges are checked through IsInPageRange,
 * which reads the text on every call, and through TovPageRange, which is parsed once. A malformed
 * item raises EConvertError only when checking reaches it.
 */
#include "ovConvUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Exception.h"
#include "ScreenGuard.h"

namespace orv {
namespace {

TEST(UnitFactor, ScreenPixelsPerUnit) {
  EXPECT_DOUBLE_EQ(UnitFactor(TovMeasurementUnit::muPixels), 1);
  EXPECT_DOUBLE_EQ(UnitFactor(TovMeasurementUnit::muInches), 96);
  // At the default 96 pixels per inch a point is 96/72 pixels, so a millimetre counts as 2.83464
  // points and a twip as 0.05.
  EXPECT_DOUBLE_EQ(UnitFactor(TovMeasurementUnit::muMillimeters), 2.83464 * 96 / 72);
  EXPECT_DOUBLE_EQ(UnitFactor(TovMeasurementUnit::muTwips), 0.05 * 96 / 72);
  EXPECT_DOUBLE_EQ(UnitFactor(static_cast<TovMeasurementUnit>(9)), 1) << "unknown codes count as pixels";
  orvtest::ScreenGuard screen(120);
  // At 120 pixels per inch a point is 120/72 = 5/3 pixels; the guard restores the old resolution
  // when the test ends.
  EXPECT_DOUBLE_EQ(UnitFactor(TovMeasurementUnit::muPoints), 5.0 / 3);
}

TEST(TextFunctions, LeftRightAndPosFrom) {
  EXPECT_EQ(LeftChars("abcdef", 2), "ab");
  EXPECT_EQ(RightChars("abcdef", 2), "ef");
  EXPECT_EQ(RightChars("ab", 5), "ab");
  EXPECT_EQ(LeftChars("ab", -1), "");
  // Positions are one-based and 0 means not found: from 1 the first b is at 2, from 3 the next is
  // at 5, and a start past the end finds nothing.
  EXPECT_EQ(PosFrom("b", "abcabc", 1), 2);
  EXPECT_EQ(PosFrom("b", "abcabc", 3), 5);
  EXPECT_EQ(PosFrom("x", "abc", 1), 0);
  EXPECT_EQ(PosFrom("c", "abc", 9), 0);
}

TEST(TextFunctions, ReplaceTextIgnoreCase) {
  struct Case {
    std::u16string text, oldText, newText, expected;
    const char* why;
  } cases[] = {
      {u"Hello hello HELLO", u"hello", u"x", u"x x x", "every occurrence in any case"},
      {u"aaa", u"aa", u"b", u"ba", "the search continues after the replaced text"},
      {u"Straße CAFÉ", u"café", u"bar", u"Straße bar", "Latin-1 letters compare upper-cased"},
      {u"", u"a", u"b", u"", "empty text"},
      {u"abc", u"", u"x", u"abc", "an empty search text replaces nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceTextIgnoreCase(c.text, c.oldText, c.newText), c.expected) << c.why;
  EXPECT_TRUE(ContainsTextIgnoreCase(u"Orvandel Writer", u"WRITER"));
  EXPECT_FALSE(ContainsTextIgnoreCase(u"Orvandel", u"x"));
}

TEST(HexText, BytesToHexAndReversedPairs) {
  const uint8_t bytes[] = {0x0F, 0xA0};
  EXPECT_EQ(BytesToHex(bytes), "0FA0");
  // Written a piece at a time: a picture longer than a piece, after text.
  std::vector<uint8_t> picture(5000);
  std::string expected = "{\\pict ";
  for (size_t i = 0; i < picture.size(); ++i) {
    // i * 7 wraps within a byte, so the picture holds varied values across all 5000 bytes.
    picture[i] = static_cast<uint8_t>(i * 7);
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", picture[i]);
    expected += pair;
  }
  std::string text = "{\\pict ";
  // AppendHex adds to the text already there, so the prefix must remain ahead of the hex.
  AppendHex(text, picture);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(ReverseHexPairs("AABBCC"), "CCBBAA");
  // An odd length leaves one character without a pair; the expected "BC" shows the leading A
  // dropped.
  EXPECT_EQ(ReverseHexPairs("ABC"), "BC");
}

TEST(PageRange, ItemsRangesAndIgnoredItems) {
  struct Case {
    const char* range;
    int page;
    bool expected;
    const char* why;
  } cases[] = {
      {"", 7, true, "blank text admits every page"},
      {"  ", 7, true, "blank after trimming"},
      {"1, 3, 5-9", 3, true, "single page"},
      {"1, 3, 5-9", 7, true, "inside a range"},
      {"1, 3, 5-9", 4, false, "between items"},
      {"9-5", 7, false, "reversed range admits nothing"},
      {"abc,2", 2, true, "items with other characters are ignored"},
      {"\"4\"", 4, true, "quoted item"},
      {"2,", 2, true, "an earlier item admits before the empty one is reached"},
      {"7-9, 1-3, 2-8", 5, true, "overlapping ranges in any order"},
      {"10-12, 1-3", 6, false, "between ranges given out of order"},
      {"1, 5-, 3", 1, true, "an admitting item before the malformed one"},
  };
  for (const Case& c : cases) EXPECT_EQ(IsInPageRange(c.page, c.range), c.expected) << c.range << ": " << c.why;
  // Pages 1 and 3, plus 5 to 9, make 1 + 1 + 5 = 7 of the 10.
  EXPECT_EQ(CountPagesInRange("1, 3, 5-9", 10), 7);
}

// Read once, the range answers every page as checking its items in order
// did: a page that only an item after a malformed one admits still raises.
TEST(PageRange, ParsedOnceAnswersAsTheItemsInOrder) {
  const TovPageRange range("2, 4-6, 9-, 8");
  EXPECT_TRUE(range.Admits(2));
  EXPECT_TRUE(range.Admits(5));
  // Pages 2 and 5 are admitted by items before "9-", so only later pages reach the malformed item
  // and raise.
  EXPECT_THROW(range.Admits(8), EConvertError) << "8 comes after the malformed item";
  EXPECT_THROW(range.Admits(1), EConvertError);
  // The overlapping ranges cover pages 3 to 8 once, which is 6 pages; 20 lies beyond the 10
  // counted.
  EXPECT_EQ(TovPageRange("3-5, 4-8, 20").CountIn(10), 6);
  // An empty range counts every page.
  EXPECT_EQ(TovPageRange("").CountIn(10), 10);
  // x is ignored, 0 is no page, and 11-12 lies beyond 10, so nothing counts.
  EXPECT_EQ(TovPageRange("x, 0, 11-12").CountIn(10), 0);
}

TEST(PageRange, MalformedNumbersRaiseWhenReached) {
  // Each text holds an empty or malformed number that checking page 4 reaches before any item
  // admits it.
  for (const char* range : {"5-", "-5", "1-2-3", "2,", "1,,3"}) {
    try {
      IsInPageRange(4, range);
      ADD_FAILURE() << range << " should raise";
    } catch (const EConvertError& error) {
      EXPECT_NE(error.Message().find("is not a valid integer value"), std::string::npos) << range;
    }
  }
}

TEST(TextExtentTest, UsesTheReplaceableMeasurer) {
  auto old = SetTextMeasurer(std::make_shared<TFixedWidthMeasurer>(0.5));
  TFont font;
  font.Size = 12;
  // The fixed measurer gives each letter half an em. At 96 per inch, 12 points are 16 pixels, so
  // four letters are 4 × 8 = 32 wide and the line is 16 high.
  EXPECT_EQ(TextExtent("abcd", font), (TTextSize{32, 16}));
  // The old measurer is put back so later tests measure as before.
  SetTextMeasurer(old);
}

}  // namespace
}  // namespace orv
