/*
 * Checks how TPDFTextFunnel joins runs into blocks, by position, font, colour and matrix key. It
 * also checks the options that change the joining, the corners, advances and keys a block keeps,
 * and the renderer's text extraction, which hands shown text to a funnel. Add builds each run from
 * a FunnelRun. Extraction renders a fixture page for text and reads the renderer's own funnel.
 */
#include "PdxTextFunnel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputFixture.h"
#include "TextPageFixture.h"

namespace {

using orv::pdx::TPDFTextFunnel;
using orv::pdx::TPdxMatrix;

// A run of a 10-unit font: glyph units of 1/1000 em, every character 500
// units (5 device units) wide, placed with its start at (x, y).
struct FunnelRun {
  // The run's start in device units, which is the matrix's translation.
  double x, y;
  std::u16string text;
  std::string font = "Helvetica";
  std::string color = "#000000";
  // Each of the four entries is scaled by 0.01 before the run is placed, so {0, 1, -1, 0, 0, 0}
  // turns the text a quarter.
  TPdxMatrix turn = {1, 0, 0, 1, 0, 0};  // applied before the placement
};

// A scale of 0.01 makes a 1000-unit em 10 device units, so each 500-unit advance is 5. The 900
// height, the 500 · n width and the -200 descent are in glyph units. This makes a block's bottom 2
// units below the baseline and its top 7 above.
void Add(TPDFTextFunnel& funnel, const FunnelRun& run) {
  const TPdxMatrix m = {0.01 * run.turn[0], 0.01 * run.turn[1], 0.01 * run.turn[2], 0.01 * run.turn[3], run.x, run.y};
  const std::vector<double> advances(run.text.size(), 500);
  funnel.AddRun(m, run.text, advances, 900, 500.0 * static_cast<double>(run.text.size()), -200, 0, 10, run.font,
                run.color);
}

// Block texts in the funnel's order, one entry for each block.
std::vector<std::u16string> Texts(const TPDFTextFunnel& funnel) {
  std::vector<std::u16string> texts;
  for (const auto& block : funnel.Blocks) texts.push_back(block.Text);
  return texts;
}

struct JoinCase {
  FunnelRun second;
  std::vector<std::u16string> expected;
  const char* why;
};

// Against the first run's end at 125 and a size of 10, a gap of 1 (0.1 of the size) joins with
// nothing between. A gap of 5 joins with a blank, and a gap of 11 starts a new block.
TEST(PdxTextFunnel, RunsJoinWhenTheyContinueALine) {
  // The first run "Hello" spans x 100 to 125 at y 500.
  const FunnelRun kTurned{125, 500, u"world", "Helvetica", "#000000", {0, 1, -1, 0, 0, 0}};
  const JoinCase cases[] = {
      {{125, 500, u"world"}, {u"Helloworld"}, "starts where the first ends"},
      {{126, 500, u"world"}, {u"Helloworld"}, "a gap below 0.3 of the size is no word break"},
      {{130, 500, u"world"}, {u"Hello world"}, "half a size apart: a blank between"},
      {{136, 500, u"world"}, {u"Hello", u"world"}, "more than one size apart"},
      {{130, 502, u"world"}, {u"Hello", u"world"}, "2 units above the line"},
      {{125, 500, u"world", "Courier"}, {u"Hello", u"world"}, "another font never joins"},
      {{125, 500, u"world", "Helvetica", "#FF0000"}, {u"Hello", u"world"}, "another colour never joins"},
      {kTurned, {u"Hello", u"world"}, "turned text has its own matrix key"},
      {{110, 500, u"XY"}, {u"HelloXY"}, "a start inside the block on its baseline continues it"},
  };
  // Each case starts from a fresh funnel holding only "Hello".
  for (const auto& c : cases) {
    TPDFTextFunnel funnel;
    Add(funnel, {100, 500, u"Hello"});
    Add(funnel, c.second);
    EXPECT_EQ(Texts(funnel), c.expected) << c.why;
  }
}

// "Hello", the blank and "you" are 9 characters at 5 each, so B.X is 100 + 45. The blank's advance
// is the gap, 130 - 125 = 5. A.Y is 500 - 2 and C.Y is 500 + 7. MatrixKey is the four linear
// entries written one after another: "0.01", "0", "0", "0.01".
TEST(PdxTextFunnel, BlocksKeepCornersAdvancesAndKeys) {
  TPDFTextFunnel funnel;
  Add(funnel, {100, 500, u"Hello"});
  Add(funnel, {130, 500, u"you"});
  ASSERT_EQ(funnel.Blocks.size(), 1u);
  const auto& block = funnel.Blocks[0];
  EXPECT_EQ(block.Advances, (std::vector<double>{5, 5, 5, 5, 5, 5, 5, 5, 5})) << "the blank's advance is the gap";
  EXPECT_DOUBLE_EQ(block.A.X, 100);
  EXPECT_DOUBLE_EQ(block.A.Y, 498);
  EXPECT_DOUBLE_EQ(block.B.X, 145);
  EXPECT_DOUBLE_EQ(block.C.Y, 507);
  EXPECT_DOUBLE_EQ(block.D.X, 100);
  EXPECT_EQ(block.MatrixKey, "0.01000.01");
  EXPECT_EQ(block.FontName, "Helvetica");
  EXPECT_EQ(block.ColorText, "#000000");
  EXPECT_DOUBLE_EQ(block.FontSize, 10);
}

// Each funnel below tests one option on its own, starting from fresh state.
TEST(PdxTextFunnel, OptionsChangeTheJoining) {
  TPDFTextFunnel flagged;
  Add(flagged, {100, 500, u"Hello"});
  // The cleared flag applies to the next run only: "world" opens a block, and "!" at 150 then
  // joins it.
  flagged.SetJoinFlag(false);
  Add(flagged, {125, 500, u"world"});
  Add(flagged, {150, 500, u"!"});
  EXPECT_EQ(Texts(flagged), (std::vector<std::u16string>{u"Hello", u"world!"}))
      << "a cleared join flag starts one new block, then joining resumes";

  TPDFTextFunnel spaced;
  // With SpaceOption, the 5-unit gap that would add a blank starts a block instead.
  spaced.SpaceOption = true;
  Add(spaced, {100, 500, u"Hello"});
  Add(spaced, {130, 500, u"world"});
  EXPECT_EQ(Texts(spaced), (std::vector<std::u16string>{u"Hello", u"world"})) << "a word gap starts a block";

  TPDFTextFunnel ignoring;
  ignoring.IgnoreFont = ignoring.IgnoreColor = true;
  Add(ignoring, {100, 500, u"Hello"});
  Add(ignoring, {125, 500, u"world", "Courier", "#FF0000"});
  EXPECT_EQ(Texts(ignoring), (std::vector<std::u16string>{u"Helloworld"}));

  TPDFTextFunnel clipped;
  clipped.ClipEnabled = true;
  // The first run's bottom, 498, equals ClipTop and the run is kept, so the edge counts as inside.
  // The second run's bottom, 598, is above ClipTop and is dropped.
  clipped.ClipLeft = 0, clipped.ClipRight = 200, clipped.ClipBottom = 0, clipped.ClipTop = 498;
  Add(clipped, {100, 500, u"in"});   // starts at y 498, on the edge
  Add(clipped, {100, 600, u"out"});  // starts at y 598
  EXPECT_EQ(Texts(clipped), (std::vector<std::u16string>{u"in"}));

  TPDFTextFunnel cleared;
  Add(cleared, {100, 500, u"Hello"});
  cleared.Clear();
  EXPECT_TRUE(cleared.Blocks.empty());
}

// Text extraction: the shown text reaches the funnel run by run; blocks
// joined with "|".
struct Extraction {
  // page is declared before funnel, so it is built first. funnel binds to the funnel the rendered
  // page owns, and stays valid only while this Extraction lives.
  explicit Extraction(const std::string& content)
      : page(orvtest::PagePdf(orvtest::kResources, content, orvtest::kFonts)), funnel(orvtest::DrawnAsText(page)) {
    EXPECT_EQ(page.renderer->ErrorText, "");
  }
  const std::vector<orv::pdx::TPDFTextFunnelBlock>& Blocks() const { return funnel.Blocks; }
  std::string Text() const {
    std::string text;
    // Each char16_t is narrowed to a char, which keeps only ASCII text readable.
    for (const auto& block : Blocks()) text += (text.empty() ? "" : "|") + std::string(block.Text.begin(), block.Text.end());
    return text;
  }
  orvtest::RenderedPage page;
  const TPDFTextFunnel& funnel;  // the renderer's
};

// In TJ a number moves the pen back by thousandths of an em. At size 10, -500 moves it 5 units
// right, half the size, so a blank is added. -3000 moves it 30, past the size, so a new block
// starts.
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
    // Every row draws with font /H at size 10, starting at (20, 50).
    const Extraction extraction(std::string("BT /H 10 Tf 20 50 Td ") + row.text + " ET");
    EXPECT_EQ(extraction.Text(), row.expected) << row.text << ": " << row.why;
  }
  // "1 0 0 rg" comes out as "#FF0000". The block starts at the Td x of 20, in output units.
  const Extraction red("BT /H 10 Tf 20 50 Td 1 0 0 rg (A) Tj ET");
  ASSERT_EQ(red.Blocks().size(), 1u);
  EXPECT_EQ(red.Blocks()[0].ColorText, "#FF0000");
  EXPECT_NEAR(red.Blocks()[0].FontSize, 10, 1e-9) << "the font size in output units";
  EXPECT_NEAR(red.Blocks()[0].A.X, 20, 1e-9);
}

// Glyphs handed over alone for their character spacing each keep their own
// advance, so that the joined block spans the text as drawn.
TEST(PdxRendererText, GlyphsSpreadByCharacterSpacingKeepTheirWidths) {
  // With 3 Tc, 3 units follow each of the two glyphs. The spaced block is therefore 6 wider than
  // the plain one, the spacing after the last glyph included.
  const Extraction spaced("BT /H 10 Tf 20 50 Td 3 Tc (Hi) Tj ET");
  const Extraction plain("BT /H 10 Tf 20 50 Td (Hi) Tj ET");
  ASSERT_EQ(spaced.Blocks().size(), 1u);
  ASSERT_EQ(plain.Blocks().size(), 1u);
  auto width = [](const Extraction& e) { return e.Blocks()[0].B.X - e.Blocks()[0].A.X; };
  EXPECT_NEAR(width(spaced), width(plain) + 2 * 3, 1e-6) << "each glyph's width and its spacing";
}

// A column of vertical writing is one block that runs down the page, from
// the pen's first place one em a glyph (no /W2 or /DW2), over the middle of
// its glyphs.
TEST(PdxRendererText, VerticalWritingGivesBlocksRunningDownTheColumns) {
  // /V uses Identity-V over descendant 10 0 R. /C comes from the fixture's fonts and, going by the
  // last check, writes across over the same descendant.
  const std::string resources =
      "/MediaBox [0 0 200 100] /Resources << /Font << /V 12 0 R /C 9 0 R >> >>";
  const std::string vertical =
      "12 0 obj\n<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-V /DescendantFonts [10 0 R] >>"
      "\nendobj\n";
  // At size 10 each glyph takes 10 units down. "ABC" runs from 90 to 60, and its box is 5 either
  // side of the pen's x of 20, so it starts at 15. The second Td moves 30 from the line's start,
  // (20, 90), to x 50, giving 45.
  orvtest::RenderedPage page(orvtest::PagePdf(
      resources, "BT /V 10 Tf 20 90 Td <004100420043> Tj 30 0 Td <0044> Tj ET BT /C 10 Tf 100 50 Td <0045> Tj ET",
      std::string(orvtest::kFonts) + vertical));
  const auto& blocks = orvtest::DrawnAsText(page).Blocks;
  EXPECT_EQ(page.renderer->ErrorText, "");
  ASSERT_EQ(blocks.size(), 3u);
  const struct {
    std::u16string text;
    double startX, startY, endY;
    const char* why;
  } columns[] = {
      {u"ABC", 15, 90, 60, "three glyphs down from the pen, the box half an em either side of it"},
      {u"D", 45, 90, 80, "Td moves from the line's start, as across a page"},
  };
  // A and B share one X, so each column block's first edge runs straight down the page.
  for (size_t i = 0; i < 2; ++i) {
    const auto& block = blocks[i];
    const auto& column = columns[i];
    EXPECT_EQ(block.Text, column.text) << column.why;
    EXPECT_NEAR(block.A.X, column.startX, 1e-6) << column.why;
    EXPECT_NEAR(block.A.Y, column.startY, 1e-6) << column.why;
    EXPECT_NEAR(block.B.X, column.startX, 1e-6) << column.why;
    EXPECT_NEAR(block.B.Y, column.endY, 1e-6) << column.why;
  }
  EXPECT_EQ(blocks[2].Text, u"E") << "the same descendant under a horizontal encoding";
  EXPECT_NEAR(blocks[2].B.Y, blocks[2].A.Y, 1e-6) << "stays on its line";
}

// Text rendering sets the fonts' TextExtraction flag. Drawing the same page again as a Bitmap at
// 72 dpi clears it.
TEST(PdxRendererText, OnlyTextExtractionSetsTheFontsTextFlag) {
  Extraction extraction("BT /H 10 Tf (A) Tj ET");
  EXPECT_TRUE(extraction.page.fonts->TextExtraction);
  extraction.page.renderer->Kind = orv::pdx::TPDFOutputKind::Bitmap;
  extraction.page.Draw(72);
  EXPECT_FALSE(extraction.page.fonts->TextExtraction);
}

}  // namespace
