/*
 * Tests the glyph-name tables and their lookups. CompareGlyphNames defines one order, first
 * ignoring case and then putting lower case before upper. The shared name table, the glyph list
 * and the ZapfDingbats list must all be strictly sorted in that order for their binary searches to
 * find every entry. FindGlyphUnicode looks a name up in one list, GlyphNameText adds the uniXXXX,
 * uXXXX, suffix and underscore conventions under the limits::kMaxGlyphNameText bound, and
 * SymbolCodeOfUnicode maps Unicode values back to Symbol codes.
 */
#include "PDAdobeGlyphList.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "Limits.h"
#include "PDFontTables.h"

namespace orv {
namespace {

// The tests compare only the sign of CompareGlyphNames, so any magnitude passes; Sign(-7) is 0 - 1
// = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// Builds the long names for the bound tests; Repeated("A_", 3) gives "A_A_A_".
std::string Repeated(std::string_view part, size_t times) {
  std::string whole;
  for (size_t i = 0; i < times; ++i) whole += part;
  return whole;
}

TEST(CompareGlyphNames, OrdersIgnoringCaseThenLowerCaseFirst) {
  struct Case {
    std::string a, b;
    int expected;
    const char* why;
  };
  // "Aacute" against "aacutE" ties ignoring case, and the first case difference, at index 0, puts
  // the upper-case name after. "a9" comes before "aa" because '9' (0x39) precedes 'a'.
  const Case cases[] = {
      {"a", "a", 0, "identical names are equal"},
      {"a", "A", -1, "lower case before upper case of the same letter"},
      {"A", "a", 1, "and the reverse"},
      {"A", "b", -1, "case is ignored before the tie-break"},
      {"aacute", "Aacute", -1, "tie-break on the first letter"},
      {"Aacute", "aacutE", 1, "the first case difference decides, not the count"},
      {"a", "aacute", -1, "a prefix comes first"},
      {"Z", "aacute", 1, "Z is after a once case is ignored"},
      {"a9", "aa", -1, "digits before letters"},
      {"a1", "A1", -1, "tie-break with digits"},
      {"", "a", -1, "the empty name comes first"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(CompareGlyphNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b << ": " << c.why;
  }
}

void ExpectSortedByName(std::span<const font_tables::TGlyphUnicode> rows, const char* table) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // Table rows hold an index into the shared name table, and GlyphNameAt turns it into text.
    auto previous = font_tables::GlyphNameAt(rows[i - 1].Name);
    auto current = font_tables::GlyphNameAt(rows[i].Name);
    // A strict less-than also rejects a name repeated in adjacent rows; ASSERT stops at the first
    // bad row.
    ASSERT_LT(CompareGlyphNames(previous, current), 0) << table << " row " << i << ": " << previous << ", " << current;
  }
}

// Binary search relies on the generator's order being the one the comparer
// implements; a mismatch would make some names unfindable.
TEST(GlyphTables, AreSortedInTheLookupOrder) {
  // The name table itself must increase strictly, so no name appears in it twice.
  for (std::size_t i = 1; i < font_tables::kGlyphNameCount; ++i) {
    ASSERT_LT(CompareGlyphNames(font_tables::GlyphNameAt(static_cast<uint16_t>(i - 1)),
                                font_tables::GlyphNameAt(static_cast<uint16_t>(i))),
              0)
        << "name " << i;
  }
  ExpectSortedByName(font_tables::kAdobeGlyphList, "glyph list");
  ExpectSortedByName(font_tables::kZapfDingbatsGlyphList, "ZapfDingbats list");
}

TEST(GlyphTables, HoldEveryPublishedName) {
  // The row counts are pinned, so a regenerated table that gains or loses rows fails here.
  EXPECT_EQ(font_tables::kAdobeGlyphList.size(), 4281u);
  EXPECT_EQ(font_tables::kZapfDingbatsGlyphList.size(), 201u);
  // Looking each row up by its own name reaches every position the binary search can land on,
  // including both ends.
  for (const auto& row : font_tables::kAdobeGlyphList) {
    ASSERT_EQ(FindGlyphUnicode(font_tables::GlyphNameAt(row.Name), false), row.Unicode);
  }
  for (const auto& row : font_tables::kZapfDingbatsGlyphList) {
    ASSERT_EQ(FindGlyphUnicode(font_tables::GlyphNameAt(row.Name), true), row.Unicode);
  }
}

TEST(FindGlyphUnicode, LooksNamesUpInTheChosenList) {
  struct Case {
    std::string name;
    bool zapfDingbats;
    int32_t expected;
    const char* why;
  };
  // A name with several values yields its first; "Delta" gives 0x2206, not the Greek 0x0394. The
  // flag picks exactly one list, so "a1" without it and "A" with it both give 0.
  const Case cases[] = {
      {"A", false, 0x41, "upper-case letter"},
      {"a", false, 0x61, "lower-case neighbour of A"},
      {"Aacute", false, 0xC1, "accented capital"},
      {"aacute", false, 0xE1, "accented small letter"},
      {"space", false, 0x20, "space"},
      {"Euro", false, 0x20AC, "Euro sign"},
      {"quoteright", false, 0x2019, "typographic apostrophe"},
      {"fi", false, 0xFB01, "ligature with its own name"},
      {"Delta", false, 0x2206, "several values: the first (increment)"},
      {"Omega", false, 0x2126, "several values: the first (ohm)"},
      {"mu", false, 0xB5, "several values: the first (micro)"},
      {"fraction", false, 0x2044, "several values: the first"},
      {"dalethatafpatah", false, 0x5D3, "a decomposition keeps its first value"},
      {"zukatakana", false, 0x30BA, "last name of the list"},
      {"uni0041", false, 0, "uniXXXX names have no rule"},
      {"u1F600", false, 0, "uXXXX[XX] names have no rule"},
      {"a.sc", false, 0, "suffixed names are not stripped"},
      {"f_i", false, 0, "underscore ligatures are not split"},
      {"AACUTE", false, 0, "the compare is case-sensitive"},
      {"", false, 0, "empty name"},
      {"notaglyph", false, 0, "unknown name"},
      {"a1", false, 0, "ZapfDingbats names are not in the glyph list"},
      {"a1", true, 0x2701, "first ZapfDingbats name"},
      {"a100", true, 0x275E, "ZapfDingbats name after a digit run"},
      {"a191", true, 0x27BE, "a long ZapfDingbats name"},
      {"a99", true, 0x275D, "last ZapfDingbats name"},
      {"space", true, 0, "the ZapfDingbats list has no space"},
      {"A", true, 0, "the glyph list is not searched with the flag"},
      {"", true, 0, "empty name in the ZapfDingbats list"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindGlyphUnicode(c.name, c.zapfDingbats), c.expected) << c.name << ": " << c.why;
  }
}

TEST(GlyphNameText, FollowsTheNamingConventionsWhereTheListEnds) {
  struct Case {
    std::string name;
    bool zapfDingbats;
    std::u16string expected;
    const char* why;
  };
  // uni takes groups of four upper-case hex digits and u takes four to six digits up to 10FFFF;
  // surrogates D800 to DFFF name nothing. Components that give no text are skipped. In the last
  // case, kMaxGlyphNameText - 1 letters plus U+1D400, which needs two UTF-16 units, would end one
  // unit past the bound, so that character is dropped whole.
  const Case cases[] = {
      {"fi", false, u"\uFB01", "a listed name keeps its value"},
      {"a1", true, u"\u2701", "and so in the ZapfDingbats list"},
      {"uni0041", false, u"A", "uniXXXX"},
      {"uniD800", false, u"", "a surrogate is no character"},
      {"uni00e9", false, u"", "lower-case digits name nothing"},
      {"uni004", false, u"", "digits not in groups of four"},
      {"u00E9", false, u"\u00E9", "uXXXX"},
      {"u10FFFF", false, u"\U0010FFFF", "the last code point"},
      {"u110000", false, u"", "past the last code point"},
      {"u1234567", false, u"", "more than six digits"},
      {"uDFFF", false, u"", "a surrogate by uXXXX"},
      {"seven.oldstyle", false, u"7", "a suffix is dropped"},
      {".notdef", false, u"", "nothing before the period"},
      {"g12", false, u"", "a name of no convention"},
      {"f_notaglyph_i", false, u"fi", "a component of no text gives none"},
      {"a1_a2", true, u"\u2701\u2702", "components in the ZapfDingbats list"},
      {"", false, u"", "empty name"},
      {"uni006600660069", false, u"ffi", "a ligature by its groups"},
      {"uni" + Repeated("0041", 48), false, std::u16string(48, u'A'), "a decomposed name of a few dozen groups"},
      {"uni" + Repeated("0041", limits::kMaxGlyphNameText + 1000), false,
       std::u16string(limits::kMaxGlyphNameText, u'A'), "past the bound, the name's beginning"},
      {Repeated("A_", limits::kMaxGlyphNameText + 10), false, std::u16string(limits::kMaxGlyphNameText, u'A'),
       "so for components"},
      {Repeated("A_", limits::kMaxGlyphNameText - 1) + "u1D400", false,
       std::u16string(limits::kMaxGlyphNameText - 1, u'A'), "a character that would pass the bound is left out whole"},
  };
  for (const auto& c : cases) {
    // Only the first 40 characters are printed, since some names run to thousands.
    EXPECT_EQ(GlyphNameText(c.name, c.zapfDingbats), c.expected) << c.name.substr(0, 40) << ": " << c.why;
  }
}

TEST(SymbolCodeOfUnicode, MapsBackToTheSymbolEncoding) {
  struct Case {
    uint16_t unicode;
    int expected;
    const char* why;
  };
  // The glyph list's value and its extra pair map to one code: 0x2206 and 0x0394 both give 68. A
  // value with no entry gives 0.
  const Case cases[] = {
      {0x0391, 65, "Alpha"},
      {0x03B1, 97, "alpha"},
      {0x2211, 229, "summation"},
      {0x2206, 68, "increment, the glyph list's Delta"},
      {0x0394, 68, "Greek Delta, extra pair"},
      {0x2126, 87, "ohm, the glyph list's Omega"},
      {0x03A9, 87, "Greek Omega, extra pair"},
      {0x03BC, 109, "Greek mu, extra pair"},
      {0x00A0, 32, "no-break space, extra pair"},
      {0x0020, 32, "space maps to itself"},
      {0x20AC, 160, "Euro"},
      {0x2215, 164, "division slash, extra pair"},
      {0x2044, 164, "fraction slash"},
      {0x0028, 40, "shared punctuation maps to itself"},
      {0x0037, 55, "digits map to themselves"},
      {0x0061, 0, "latin a is not in the Symbol font"},
      {0x0000, 0, "zero"},
      {0xFFFF, 0, "past every entry"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SymbolCodeOfUnicode(c.unicode), c.expected) << std::hex << c.unicode << ": " << c.why;
  }
}

}  // namespace
}  // namespace orv
