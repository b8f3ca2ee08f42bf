// Text operators and string showing, seen in the pixels of small pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GlyphMaskCache.h"
#include "PageFixture.h"
#include "TextPageFixture.h"

namespace {

using orvtest::kFonts;
using orvtest::kResources;

// Renders the content at 72 dpi with the fixture's resources and fonts and expects no error text,
// so each case fails loudly when the renderer reports a problem rather than just showing wrong
// pixels.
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
    // x runs one step past the last column, where inked is false, so a run that reaches the right
    // edge is still closed and written.
    for (int x = 0, start = -1; x <= page.Width(); ++x) {
      // Row y counts from the bottom: it reads pixel row Height()-1-y, so y = 0 is the lowest row
      // of the picture.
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
    // A pixel counts as dark when its lowest byte and the next are both under 128.
    return Runs(y, [](uint32_t p) { return (p & 0xFF) < 128 && (p >> 8 & 0xFF) < 128; });
  }
  std::string Red(int y) const {
    return Runs(y, [](uint32_t p) { return (p & 0xFF) > 200 && (p >> 8 & 0xFF) < 60; });
  }
  orvtest::RenderedPage page;
};

// Each case shows glyphs of font T at size 10 from (20, 20) and reads row 22. For example, 5 Tc
// (aa) puts the first glyph at 20-30 and the second at 20 + 10 + 5 = 35, giving 35-45.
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
      {"30 Tw (a a) Tj", "20-30 60-70", "word spacing after the blank (no width: the font's widths leave it out)"},
      {"30 0 (a a) \"", "20-30 60-70", "\" sets word spacing before showing"},
      {"0 25 (a a) \"", "20-30 80-90", "\" sets character spacing as well"},
      {"/T 0 Tf (a) Tj /T 10 Tf (a) Tj", "20-30", "size 0 draws nothing and does not move"},
      {"(ba) Tj", "20-40", "a glyph procedure that selects a font leaves the shown font current"},
      {"2 Ts (a) Tj", "20-30", "rise lifts the glyph"},
  };
  for (const auto& row : cases) {
    // Each row gets a fresh page, so no text state carries over from an earlier case.
    Pixels pixels(std::string("BT /T 10 Tf 20 20 Td ") + row.text + " ET");
    EXPECT_EQ(pixels.Dark(22), row.expected) << row.text << ": " << row.why;
  }
  // Row 22 alone cannot tell a lifted glyph from an unlifted one, so row 31 checks that the glyph
  // top moved up too.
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
    // The trailing 'a' in font T marks where the composite string ended. Two CIDs of 1000 units at
    // size 20 advance 40, so the 'a' starts at 60, giving 60-70.
    Pixels pixels(std::string("BT /C 20 Tf 20 20 Td ") + row.text + " /T 10 Tf (a) Tj ET");
    const std::string runs = pixels.Dark(22);
    // Keeps only the last run, the 'a'. When there is a single run, rfind gives npos and npos + 1
    // wraps to 0, so the whole string is kept.
    EXPECT_EQ(runs.substr(runs.rfind(' ') + 1), row.expected) << row.text << ": " << row.why << " (" << runs << ")";
  }
}

TEST(PdxRendererText, RenderModesFillStrokeHideAndClip) {
  const std::string show = "BT /H 60 Tf 20 20 Td (I) Tj ET ";
  // The filled stem's runs at row 40 are the reference that the clip modes are measured against.
  const std::string filled = Pixels("BT /H 60 Tf 20 20 Td 0 Tr (I) Tj ET").Dark(40);
  EXPECT_FALSE(filled.empty());
  EXPECT_EQ(Pixels("BT /H 60 Tf 20 20 Td 3 Tr (I) Tj ET").Dark(40), "") << "invisible";
  const std::string stroked = Pixels("3 w 1 0 0 RG BT /H 60 Tf 20 20 Td 1 Tr (I) Tj ET").Red(40);
  // A single blank in the runs means exactly two runs: one for each edge of the stroked stem.
  EXPECT_EQ(std::count(stroked.begin(), stroked.end(), ' '), 1) << "stroked: the stem's two edges, " << stroked;
  EXPECT_EQ(Pixels("3 w 1 0 0 RG BT /H 60 Tf 20 20 Td 1 Tr (I) Tj ET").Dark(40), "") << "stroked, not filled";
  // Clipping modes: what is painted after the text shows only inside the glyph.
  for (const char* mode : {"7", "4"}) {
    // The red fill after ET covers the whole page, so any red outside the glyph means the clip was
    // lost. Mode 4's own black fill lies under the red and does not show.
    Pixels clipped(std::string("BT /H 60 Tf 20 20 Td ") + mode + " Tr (I) Tj ET 1 0 0 rg 0 0 200 100 re f");
    EXPECT_EQ(clipped.Red(40), filled) << "mode " << mode;
    EXPECT_EQ(clipped.Red(90), "") << "mode " << mode;
  }
}

// A page drawn with the masks an earlier page left in the document's cache
// paints what it paints alone. Fonts of their own object share the masks;
// direct font dictionaries (every page's first font at the same place in
// its collection) never take another page's.
TEST(PdxRendererText, GlyphMasksKeptAcrossPagesNeverMixFonts) {
  // Builds a 120 × 60 page whose font F is the given entry. Object 5 is always present, so "5 0 R"
  // resolves.
  const auto pdf = [](std::string_view font) {
    return orvtest::PagePdf("/MediaBox [0 0 120 60] /Resources << /Font << /F " + std::string(font) + " >> >>",
                            "BT /F 40 Tf 8 16 Td (Ag) Tj ET",
                            "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n");
  };
  // Pages match only if they have the same size and every pixel is equal.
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
    // A fresh cache for each row, so counts from earlier rows do not leak in.
    orv::pdx::TGlyphMaskCache masks;
    orvtest::RenderedPage first(pdf(row.first)), second(pdf(row.second)), alone(pdf(row.second));
    first.renderer->GlyphMasks = &masks;
    second.renderer->GlyphMasks = &masks;
    first.Draw(72);
    const size_t kept = masks.Count();
    ASSERT_GT(kept, 0u) << row.why;
    second.Draw(72);
    // alone is drawn without the shared cache and is the reference for what the second page should
    // show.
    alone.Draw(72);
    EXPECT_TRUE(same(second, alone)) << row.why;
    // The count stays at kept only when the second page reused the first page's masks.
    EXPECT_EQ(masks.Count() == kept, row.shared) << row.why;
  }
}

}  // namespace
