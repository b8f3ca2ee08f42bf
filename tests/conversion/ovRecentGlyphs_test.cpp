/*
 * Tests TovRecentGlyphs::Repeats, which tells whether a glyph falls on one drawn just before it.
 * Each case starts a fresh instance, records a 12-point "T", then checks a second glyph against
 * it. A drawn-over word is checked copy by copy, and Clear is checked to make the instance forget
 * earlier glyphs.
 */
#include "ovRecentGlyphs.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(RecentGlyphs, OnlyTheSameGlyphOverItselfRepeats) {
  struct Case {
    char16_t character;
    double x;
    double y;
    double size;
    double advance;
    bool repeats;
    const char* why;
  };
  // After a 12-point "T" at (100, 700) with an advance of 7.3.
  const Case cases[] = {
      {u'T', 100.25, 700.1, 12, 7.3, true, "fake bold's copy a quarter point on"},
      {u'T', 101.1, 700, 12, 7.3, true, "a tenth of an em on"},
      {u'T', 107.3, 700, 12, 7.3, false, "the next letter of \"TT\""},
      {u'e', 100.2, 700, 12, 6.7, false, "another character"},
      {u'T', 100.2, 700, 10, 6.1, false, "another size"},
      {u'T', 100, 686, 12, 7.3, false, "the line below"},
      {u'T', 100.4, 700, 12, 0.6, false, "a share of one ligature glyph's advance"},
  };
  for (const Case& c : cases) {
    TovRecentGlyphs glyphs;
    // The first call on a fresh instance has nothing to match and must answer false; only after it
    // is the case's glyph compared.
    ASSERT_FALSE(glyphs.Repeats(u'T', 100, 700, 12, 7.3));
    EXPECT_EQ(glyphs.Repeats(c.character, c.x, c.y, c.size, c.advance), c.repeats) << c.why;
  }
}

TEST(RecentGlyphs, AWordDrawnOverItselfRepeatsAndAClearedPageForgets) {
  TovRecentGlyphs glyphs;
  const char16_t word[] = u"Testing";
  for (int copy = 0; copy < 3; ++copy) {
    for (int i = 0; i < 7; ++i) {
      // Copy n draws letter i at 72 + 7i + 0.25n, so copy 1's letter 2 lands at 86.25, a quarter
      // point from copy 0's 86. Only copies 1 and 2 repeat.
      EXPECT_EQ(glyphs.Repeats(word[i], 72 + 7 * i + 0.25 * copy, 700, 14, 7), copy > 0) << copy << " " << i;
    }
  }
  glyphs.Clear();
  EXPECT_FALSE(glyphs.Repeats(u'T', 72, 700, 14, 7));
}

}  // namespace
}  // namespace orv
