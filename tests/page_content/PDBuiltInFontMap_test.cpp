/*
 * Tests the built-in data for the standard fonts. CreateBuiltInFont accepts exactly the fourteen
 * standard names. Each font carries its ascent, descent, bounding box, width-table size and
 * encoding name. Encoding() is the font's own code-to-glyph-name table. GetGlyphWidth finds widths
 * by name, which requires each font's width entries to be sorted in CompareGlyphNames order.
 */
#include "PDBuiltInFontMap.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "PDAdobeGlyphList.h"

namespace orv {
namespace {

// The fourteen standard names; each must give a font whose FontName() equals it.
const char* const kStandardNames[] = {
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Symbol", "Times-Bold", "Times-BoldItalic", "Times-Italic", "Times-Roman",
    "ZapfDingbats",
};

TEST(CreateBuiltInFont, KnowsExactlyTheStandardNames) {
  for (const char* name : kStandardNames) {
    auto font = CreateBuiltInFont(name);
    ASSERT_NE(font, nullptr) << name;
    EXPECT_EQ(font->FontName(), name);
  }
  struct Case {
    std::string name;
    const char* why;
  };
  // Only exact, case-sensitive whole names match; anything else returns nullptr.
  const Case unknown[] = {
      {"", "empty name"},
      {"helvetica", "the match is case-sensitive"},
      {"Helvetica ", "no blank trimming here"},
      {"Arial", "aliases are resolved elsewhere"},
      {"Times", "a prefix is not enough"},
      {"Times-Roman,Bold", "style suffixes are not stripped"},
  };
  for (const auto& c : unknown) EXPECT_EQ(CreateBuiltInFont(c.name), nullptr) << c.name << ": " << c.why;
}

TEST(TovBuiltInFont, CarriesTheFontWideMetrics) {
  struct Case {
    std::string name;
    double ascent, descent;
    std::array<double, 4> bbox;
    int32_t widthCount;
    std::string encodingName;
  };
  // The twelve Latin fonts share 315 width entries and StandardEncoding; Symbol and ZapfDingbats
  // have their own counts and report CustomEncoding.
  const Case cases[] = {
      {"Courier", 629, -157, {-23, -250, 715, 805}, 315, "StandardEncoding"},
      {"Courier-Bold", 629, -157, {-113, -250, 749, 801}, 315, "StandardEncoding"},
      {"Courier-BoldOblique", 629, -157, {-57, -250, 869, 801}, 315, "StandardEncoding"},
      {"Courier-Oblique", 629, -157, {-27, -250, 849, 805}, 315, "StandardEncoding"},
      {"Helvetica", 718, -207, {-166, -225, 1000, 931}, 315, "StandardEncoding"},
      {"Helvetica-Bold", 718, -207, {-170, -228, 1003, 962}, 315, "StandardEncoding"},
      {"Helvetica-BoldOblique", 718, -207, {-174, -228, 1114, 962}, 315, "StandardEncoding"},
      {"Helvetica-Oblique", 718, -207, {-170, -225, 1116, 931}, 315, "StandardEncoding"},
      {"Symbol", 1010, -293, {-180, -293, 1090, 1010}, 190, "CustomEncoding"},
      {"Times-Bold", 683, -217, {-168, -218, 1000, 935}, 315, "StandardEncoding"},
      {"Times-BoldItalic", 683, -217, {-200, -218, 996, 921}, 315, "StandardEncoding"},
      {"Times-Italic", 683, -217, {-169, -217, 1010, 883}, 315, "StandardEncoding"},
      {"Times-Roman", 683, -217, {-168, -218, 1000, 898}, 315, "StandardEncoding"},
      {"ZapfDingbats", 820, -143, {-1, -143, 981, 820}, 202, "CustomEncoding"},
  };
  for (const auto& c : cases) {
    auto font = CreateBuiltInFont(c.name);
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(font->Ascent(), c.ascent) << c.name;
    EXPECT_EQ(font->Descent(), c.descent) << c.name;
    EXPECT_EQ(font->FontBBox(), c.bbox) << c.name;
    EXPECT_EQ(font->WidthCount(), c.widthCount) << c.name;
    EXPECT_EQ(font->EncodingName(), c.encodingName) << c.name;
  }
}

TEST(TovBuiltInFont, EncodingIsTheFontsOwn) {
  // Encoding() is indexed by character code; Symbol's slot 0x61, the code of a, holds "alpha".
  EXPECT_EQ(CreateBuiltInFont("Times-Roman")->Encoding()[0x27], "quoteright") << "Latin fonts use Standard";
  EXPECT_EQ(CreateBuiltInFont("Symbol")->Encoding()[0x61], "alpha") << "Symbol's built-in encoding";
  EXPECT_EQ(CreateBuiltInFont("ZapfDingbats")->Encoding()[0x21], "a1") << "ZapfDingbats' built-in encoding";
}

TEST(TovBuiltInFont, GetGlyphWidthLooksUpByName) {
  struct Case {
    std::string font, glyph;
    int32_t expected;
    const char* why;
  };
  // GetGlyphWidth returns -1 for any name not in the font's table, including the empty name and a
  // name in the wrong case.
  const Case cases[] = {
      {"Helvetica", "A", 667, "capital"},
      {"Helvetica", "a", 556, "small letter, next to A in the table"},
      {"Helvetica", "space", 278, "space"},
      {"Helvetica", "Euro", 556, "the Latin fonts carry the Euro"},
      {"Helvetica-Bold", "m", 889, "bold differs from regular"},
      {"Times-Roman", "a", 444, "serif small letter"},
      {"Times-Roman", "A", 722, "serif capital"},
      {"Times-BoldItalic", "W", 889, "bold italic serif"},
      {"Symbol", "alpha", 631, "Greek in Symbol"},
      {"Symbol", "Euro", 750, "Symbol's own Euro"},
      {"Symbol", "apple", 790, "unencoded glyphs have widths too"},
      {"ZapfDingbats", "a1", 974, "dingbat"},
      {"ZapfDingbats", "space", 278, "ZapfDingbats space"},
      {"Helvetica", "alpha", -1, "not in a Latin font"},
      {"Helvetica", "AACUTE", -1, "case-sensitive"},
      {"Helvetica", "", -1, "empty name"},
      {"Helvetica-Bold", "dbldaggerumlaut", -1, "not in the Core 14 AFM"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreateBuiltInFont(c.font)->GetGlyphWidth(c.glyph), c.expected)
        << c.font << " " << c.glyph << ": " << c.why;
  }
}

TEST(TovBuiltInFont, CourierIsFixedPitch) {
  for (const char* name : {"Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique"}) {
    auto font = CreateBuiltInFont(name);
    // Every entry of all four Courier tables, read by index through WidthEntry, must be 600 wide.
    for (int32_t i = 0; i < font->WidthCount(); ++i) {
      ASSERT_EQ(font->WidthEntry(i).Width, 600) << name << " " << font->WidthEntry(i).GlyphName;
    }
  }
}

// Every entry must be reachable through the binary search, which holds only
// while each font's run is sorted in the glyph-name order.
TEST(TovBuiltInFont, EveryWidthEntryIsFoundByName) {
  for (const char* name : kStandardNames) {
    auto font = CreateBuiltInFont(name);
    for (int32_t i = 0; i < font->WidthCount(); ++i) {
      auto entry = font->WidthEntry(i);
      // Each entry must sort strictly after the one before, so a repeat also fails; looking it up
      // by name must then give back its own width.
      if (i > 0) {
        ASSERT_LT(CompareGlyphNames(font->WidthEntry(i - 1).GlyphName, entry.GlyphName), 0) << name;
      }
      ASSERT_EQ(font->GetGlyphWidth(entry.GlyphName), entry.Width) << name << " " << entry.GlyphName;
    }
  }
}

TEST(TovBuiltInFont, EncodedLatinGlyphsAllHaveWidths) {
  auto font = CreateBuiltInFont("Times-Roman");
  auto encoding = font->Encoding();
  // Empty strings mark unencoded codes; every other code of Times-Roman must name a glyph that has
  // a width.
  for (int code = 0; code < 256; ++code) {
    if (!encoding[code].empty()) {
      EXPECT_GE(font->GetGlyphWidth(encoding[code]), 0) << encoding[code];
    }
  }
}

}  // namespace
}  // namespace orv
