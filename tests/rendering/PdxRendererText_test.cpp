// Text operators and string showing, seen in the pixels of small pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlyphMaskCache.h"
#include "PageFixture.h"

namespace {

// Font /T draws "a" as a square one em wide and "b" as the lower half of one
// after selecting /E (a font without glyphs); both are 1000 units wide,
// other codes 750. /C is a composite font over an installed face.
constexpr const char* kResources =
    "/MediaBox [0 0 200 100] /Resources << /Font << /T 5 0 R /E 6 0 R /C 9 0 R /H 11 0 R >> >>";
constexpr const char* kFonts =
    "5 0 obj\n<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 1000 1000] "
    "/CharProcs << /a 7 0 R /b 8 0 R >> /Encoding << /Differences [97 /a /b] >> /FirstChar 97 /LastChar 98 "
    "/Widths [1000 1000] >>\nendobj\n"
    "6 0 obj\n<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << >> >>\nendobj\n"
    "7 0 obj\n<< /Length 43 >>\nstream\n1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f\nendstream\nendobj\n"
    "8 0 obj\n<< /Length 37 >>\nstream\n1000 0 d0 /E 10 Tf 0 0 1000 500 re f\nendstream\nendobj\n"
    "9 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [10 0 R] >>"
    "\nendobj\n"
    "10 0 obj\n<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /DW 500 /W [36 [1000]] /CIDSystemInfo "
    "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Flags 32 >> >>\nendobj\n"
    "11 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n";

struct Pixels {
  explicit Pixels(const std::string& content) : page(orvtest::PagePdf(kResources, content, kFonts)) {
    page.Draw(72);
    EXPECT_EQ(page.renderer->ErrorText, "");
  }
  // Columns of the row at page height y whose pixel passes the test, as
  // "from-to" runs (to exclusive).
  template <typename Test>
  std::string Runs(int y, Test test) const {
    std::string runs;
    for (int x = 0, start = -1; x <= page.Width(); ++x) {
      const bool inked = x < page.Width() && test(page.Pixel(x, page.Height() - 1 - y));
      if (inked && start < 0) start = x;
      if (!inked && start >= 0) {
        runs += (runs.empty() ? "" : " ") + std::to_string(start) + "-" + std::to_string(x);
        start = -1;
      }
    }
    return runs;
  }
  std::string Dark(int y) const {
    return Runs(y, [](uint32_t p) { return (p & 0xFF) < 128 && (p >> 8 & 0xFF) < 128; });
  }
  std::string Red(int y) const {
    return Runs(y, [](uint32_t p) { return (p & 0xFF) > 200 && (p >> 8 & 0xFF) < 60; });
  }
  orvtest::RenderedPage page;
};

TEST(PdxRendererText, StringsAdvanceByWidthsSpacingAndScaling) {
  const struct {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"(a) Tj (a) Tj", "20-40", "a Type 3 advance is in its glyph space: the next string starts one em on"},
      {"[(a) -1000 (a)] TJ", "20-30 40-50", "a TJ number of -1000 moves one em further"},
      {"[(a) -1000] TJ (a) Tj", "20-30 40-50", "the TJ number also moves the next string"},
      {"50 Tz (aa) Tj (a) Tj", "20-35", "horizontal scaling shrinks glyphs and advances once"},
      {"5 Tc (aa) Tj", "20-30 35-45", "character spacing after every glyph"},
      {"22.5 Tw (a a) Tj", "20-30 60-70", "word spacing after the blank (750 units wide)"},
      {"22.5 0 (a a) \"", "20-30 60-70", "\" sets word spacing before showing"},
      {"0 21.25 (a a) \"", "20-30 80-90", "\" sets character spacing as well"},
      {"/T 0 Tf (a) Tj /T 10 Tf (a) Tj", "20-30", "size 0 draws nothing and does not move"},
      {"(ba) Tj", "20-40", "a glyph procedure that selects a font leaves the shown font current"},
      {"2 Ts (a) Tj", "20-30", "rise lifts the glyph"},
  };
  for (const auto& row : cases) {
    Pixels pixels(std::string("BT /T 10 Tf 20 20 Td ") + row.text + " ET");
    EXPECT_EQ(pixels.Dark(22), row.expected) << row.text << ": " << row.why;
  }
  EXPECT_EQ(Pixels("BT /T 10 Tf 20 20 Td 2 Ts (a) Tj ET").Dark(31), "20-30") << "rise of 2 reaches row 31";
}

TEST(PdxRendererText, CompositeStringsAdvanceByCidWidths) {
  // CID 36 is 1000 units wide, others the default 500; word spacing does
  // not apply to composite fonts. The square marks where the string ended.
  const struct {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"<00240024> Tj", "60-70", "two CIDs of 1000 units at 20"},
      {"<0025> Tj", "30-40", "the default width"},
      {"50 Tw <0020> Tj", "30-40", "no word spacing"},
      {"5 Tc <0024> Tj", "45-55", "character spacing"},
  };
  for (const auto& row : cases) {
    Pixels pixels(std::string("BT /C 20 Tf 20 20 Td ") + row.text + " /T 10 Tf (a) Tj ET");
    const std::string runs = pixels.Dark(22);
    EXPECT_EQ(runs.substr(runs.rfind(' ') + 1), row.expected) << row.text << ": " << row.why << " (" << runs << ")";
  }
}

TEST(PdxRendererText, RenderModesFillStrokeHideAndClip) {
  const std::string show = "BT /H 60 Tf 20 20 Td (I) Tj ET ";
  const std::string filled = Pixels("BT /H 60 Tf 20 20 Td 0 Tr (I) Tj ET").Dark(40);
  EXPECT_FALSE(filled.empty());
  EXPECT_EQ(Pixels("BT /H 60 Tf 20 20 Td 3 Tr (I) Tj ET").Dark(40), "") << "invisible";
  const std::string stroked = Pixels("3 w 1 0 0 RG BT /H 60 Tf 20 20 Td 1 Tr (I) Tj ET").Red(40);
  EXPECT_EQ(std::count(stroked.begin(), stroked.end(), ' '), 1) << "stroked: the stem's two edges, " << stroked;
  EXPECT_EQ(Pixels("3 w 1 0 0 RG BT /H 60 Tf 20 20 Td 1 Tr (I) Tj ET").Dark(40), "") << "stroked, not filled";
  // Clipping modes: what is painted after the text shows only inside the glyph.
  for (const char* mode : {"7", "4"}) {
    Pixels clipped(std::string("BT /H 60 Tf 20 20 Td ") + mode + " Tr (I) Tj ET 1 0 0 rg 0 0 200 100 re f");
    EXPECT_EQ(clipped.Red(40), filled) << "mode " << mode;
    EXPECT_EQ(clipped.Red(90), "") << "mode " << mode;
  }
}

// Text extraction: the shown text reaches the funnel run by run; blocks
// joined with "|".
struct Extraction {
  explicit Extraction(const std::string& content) : page(orvtest::PagePdf(kResources, content, kFonts)) {
    page.renderer->Kind = orv::pdx::TPDFOutputKind::TextExtraction;
    page.Draw(72);
    EXPECT_EQ(page.renderer->ErrorText, "");
  }
  const std::vector<orv::pdx::TPDFTextFunnelBlock>& Blocks() const { return page.renderer->TextFunnel().Blocks; }
  std::string Text() const {
    std::string text;
    for (const auto& block : Blocks()) text += (text.empty() ? "" : "|") + std::string(block.Text.begin(), block.Text.end());
    return text;
  }
  orvtest::RenderedPage page;
};

TEST(PdxRendererText, ExtractionHandsTheShownTextToTheFunnel) {
  const struct {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"(Hello) Tj", "Hello", "one string, one run"},
      {"[(Hel) (lo)] TJ", "Hello", "a string continuing the last one joins its block"},
      {"[(Hello) -500 (world)] TJ", "Hello world", "a gap of half the font size joins with a blank"},
      {"[(Hello) -3000 (world)] TJ", "Hello|world", "a gap wider than the font size starts a block"},
      {"(Hello) Tj 0 -20 Td (world) Tj", "Hello|world", "another line starts a block"},
      {"3 Tc (Hi) Tj", "Hi", "with wide character spacing each glyph goes alone and joins again"},
      {"1 0 0 rg (A) Tj 0 0 1 rg (B) Tj", "A|B", "another colour never joins"},
      {"/T 10 Tf (ab) Tj", "ab", "a Type 3 font's text comes from its glyph names; no procedure runs"},
  };
  for (const auto& row : cases) {
    const Extraction extraction(std::string("BT /H 10 Tf 20 50 Td ") + row.text + " ET");
    EXPECT_EQ(extraction.Text(), row.expected) << row.text << ": " << row.why;
  }
  const Extraction red("BT /H 10 Tf 20 50 Td 1 0 0 rg (A) Tj ET");
  ASSERT_EQ(red.Blocks().size(), 1u);
  EXPECT_EQ(red.Blocks()[0].ColorText, "#FF0000");
  EXPECT_NEAR(red.Blocks()[0].FontSize, 10, 1e-9) << "the font size in output units";
  EXPECT_NEAR(red.Blocks()[0].A.X, 20, 1e-9);
}

TEST(PdxRendererText, OnlyTextExtractionSetsTheFontsTextFlag) {
  Extraction extraction("BT /H 10 Tf (A) Tj ET");
  EXPECT_TRUE(extraction.page.fonts->TextExtraction);
  extraction.page.renderer->Kind = orv::pdx::TPDFOutputKind::Bitmap;
  extraction.page.Draw(72);
  EXPECT_FALSE(extraction.page.fonts->TextExtraction);
}

// A page drawn with the masks an earlier page left in the document's cache
// paints what it paints alone. Fonts of their own object share the masks;
// direct font dictionaries (every page's first font at the same place in
// its collection) never take another page's.
TEST(PdxRendererText, GlyphMasksKeptAcrossPagesNeverMixFonts) {
  const auto pdf = [](std::string_view font) {
    return orvtest::PagePdf("/MediaBox [0 0 120 60] /Resources << /Font << /F " + std::string(font) + " >> >>",
                            "BT /F 40 Tf 8 16 Td (Ag) Tj ET",
                            "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n");
  };
  const auto same = [](const orvtest::RenderedPage& a, const orvtest::RenderedPage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    return true;
  };
  const struct {
    const char* first;
    const char* second;
    bool shared;
    const char* why;
  } rows[] = {
      {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", false, "direct dictionaries, other fonts"},
      {"5 0 R", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>", false, "an object, then a direct one"},
      {"5 0 R", "5 0 R", true, "one font object on both pages"},
  };
  for (const auto& row : rows) {
    orv::pdx::TGlyphMaskCache masks;
    orvtest::RenderedPage first(pdf(row.first)), second(pdf(row.second)), alone(pdf(row.second));
    first.renderer->GlyphMasks = &masks;
    second.renderer->GlyphMasks = &masks;
    first.Draw(72);
    const size_t kept = masks.Count();
    ASSERT_GT(kept, 0u) << row.why;
    second.Draw(72);
    alone.Draw(72);
    EXPECT_TRUE(same(second, alone)) << row.why;
    EXPECT_EQ(masks.Count() == kept, row.shared) << row.why;
  }
}

}  // namespace
