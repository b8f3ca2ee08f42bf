/*
 * Checks text measurement on FreeType. Windows family names map to installed, metric-compatible
 * families whose faces are opened once and reused. CurrentTextMeasurer gives extents that grow
 * with size and weight, sum whole-pixel advances, read 8-bit text in code page 1252 and fall back
 * for unknown families. Over two passes, its results are compared with a measure taken afresh from
 * FreeType. TFixedWidthMeasurer and FontPixelHeight are checked against fixed numbers, and the
 * current measurer is swapped and restored.
 */
#include "TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CodePage1252.h"
#include "FontFaces.h"
#include "Screen.h"

namespace orv {
namespace {

// Builds a TFont from a name, a point size and optional styles, leaving its other fields at their
// defaults.
TFont Font(const char* name, int size, TFontStyles style = 0) {
  TFont font;
  font.Name = name;
  font.Size = size;
  font.Style = style;
  return font;
}

TEST(FontFacesTest, WindowsCoreFamiliesMapToMetricCompatibleFonts) {
  struct Case {
    const char* windowsName;
    const char* installed;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Arial Narrow", "Liberation Sans Narrow"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"},
               {"Arial Unicode MS", "DejaVu Sans"},
               {"Verdana", "Verdana"}};
  // A name with no mapping, such as Verdana here, comes back unchanged.
  for (const Case& c : cases) EXPECT_EQ(InstalledFamilyFor(c.windowsName), c.installed);
  TFontFaces faces;
  FT_Face bold = faces.Face("Arial", true, false);
  ASSERT_NE(bold, nullptr);
  EXPECT_STREQ(bold->family_name, "Liberation Sans");
  EXPECT_TRUE(bold->style_flags & FT_STYLE_FLAG_BOLD);
  FT_Face italic = faces.Face("Times New Roman", false, true);
  ASSERT_NE(italic, nullptr);
  EXPECT_TRUE(italic->style_flags & FT_STYLE_FLAG_ITALIC);
  // The same family and style a second time must return the very same FT_Face pointer.
  EXPECT_EQ(faces.Face("Arial", true, false), bold) << "faces are opened once";
}

TEST(FreeTypeMeasurer, ExtentsBehaveLikeTheScreenFont) {
  TTextMeasurer& measurer = CurrentTextMeasurer();
  TFont arial = Font("Arial", 12);
  TTextSize l = measurer.TextExtent("l", arial);
  EXPECT_GT(l.Width, 0);
  EXPECT_EQ(measurer.TextExtent("llll", arial).Width, 4 * l.Width) << "widths are sums of whole-pixel advances";
  EXPECT_EQ(measurer.TextExtent("", arial).Width, 0);
  EXPECT_EQ(l.Height, 18) << "Arial 12 pt at 96 pixels per inch is 18 pixels high (Windows ascent + descent)";
  EXPECT_GT(measurer.TextExtent("Hello", Font("Arial", 12, fsBold)).Width, measurer.TextExtent("Hello", arial).Width);
  EXPECT_GT(measurer.TextExtent("Hello", Font("Arial", 24)).Width, measurer.TextExtent("Hello", arial).Width);
  TFont mono = Font("Courier New", 10);
  EXPECT_EQ(measurer.TextExtent("iiii", mono).Width, measurer.TextExtent("WWWW", mono).Width);
  EXPECT_GT(measurer.TextExtent("caf\xE9 \x80", arial).Width, measurer.TextExtent("caf", arial).Width)
      << "8-bit text is read in the ANSI code page";
  EXPECT_GT(measurer.TextExtent("x", Font("No Such Family", 12)).Width, 0) << "unknown families fall back";
}

// The measure taken afresh for every call: the face set to the size, each
// character loaded. Kept widths and heights must equal it.
TTextSize MeasuredAfresh(TFontFaces& faces, std::string_view text, const TFont& font) {
  FT_Face face = faces.Face(font.Name, font.IsBold(), font.IsItalic());
  const int em = FontPixelHeight(font);
  // A missing face or a failed size change gives a zero size.
  if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) != 0) return {};
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The height uses the OS/2 table's Windows ascent plus descent when that sum is positive, else
  // the face's ascender minus descender, scaled by em over units_per_EM and rounded; for example,
  // 2304 units at 2048 per em with em 16 give 18.
  long units = os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0 ? os2->usWinAscent + os2->usWinDescent
                                                                           : face->ascender - face->descender;
  TTextSize size{0, static_cast<int>(std::lround(static_cast<double>(units) * em / face->units_per_EM))};
  for (char c : text) {
    // Each byte is mapped through code page 1252 to a Unicode code point; FreeType gives glyph
    // index 0 for a character the face lacks, and that glyph is loaded and counted like any other.
    const FT_UInt glyph = FT_Get_Char_Index(face, cp1252::ToUnicode(static_cast<unsigned char>(c)));
    // Advances are 26.6 fixed point, so adding 32 before shifting by 6 rounds to the nearest
    // pixel: 480 (7.5 px) gives 8 and 470 gives 7. A glyph that fails to load adds nothing.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) size.Width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return size;
}

TEST(FreeTypeMeasurer, KeptMeasuresEqualMeasuresTakenAfresh) {
  TFontFaces faces;
  TTextMeasurer& measurer = CurrentTextMeasurer();
  // Sizes and faces interleaved, so a measure kept for one size cannot stand in for another.
  const TFont fonts[] = {Font("Arial", 12), Font("Arial", 7), Font("Arial", 12, fsBold), Font("Times New Roman", 31),
                         Font("Courier New", 10, fsItalic), Font("Arial", 12), Font("No Such Family", 9)};
  const char* const texts[] = {"Hello, world", "W", " ", "caf\xE9 \x80\x9F", "WWWWWiiiii", ""};
  // The second pass meets each font and text again, so it compares the measures the measurer kept
  // from the first pass.
  for (int pass = 0; pass < 2; ++pass)
    for (const TFont& font : fonts)
      for (const char* text : texts)
        EXPECT_EQ(measurer.TextExtent(text, font), MeasuredAfresh(faces, text, font))
            << font.Name << " " << font.Size << " \"" << text << "\" pass " << pass;
}

TEST(FixedWidthMeasurerTest, PredictableExtents) {
  TFixedWidthMeasurer measurer(0.5);
  // At 12 points the height is 16 pixels (12 × 96 / 72); the width of 24 for three characters is
  // half that height for each.
  EXPECT_EQ(measurer.TextExtent("abc", Font("Any", 12)), (TTextSize{24, 16}));
  // 9 points give 12 pixels at the default 96 per inch.
  EXPECT_EQ(FontPixelHeight(Font("Any", 9)), 12);
  EXPECT_EQ(FontPixelHeight(Font("Any", -9)), 12) << "a negative size counts by its magnitude";
}

TEST(CurrentTextMeasurerTest, CanBeReplacedAndRestored) {
  auto fixed = std::make_shared<TFixedWidthMeasurer>(1.0);
  // SetTextMeasurer returns the measurer it replaces, and that one is put back so later tests
  // measure with it again.
  auto old = SetTextMeasurer(fixed);
  EXPECT_EQ(&CurrentTextMeasurer(), fixed.get());
  SetTextMeasurer(old);
  EXPECT_NE(&CurrentTextMeasurer(), fixed.get());
}

}  // namespace
}  // namespace orv
