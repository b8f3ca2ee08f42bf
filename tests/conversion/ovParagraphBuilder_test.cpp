/*
 * Tests paragraph building in three parts: how a line's first word is classified as a list marker,
 * where paragraphs break and how they are spaced, aligned and indented, and how font sizes are
 * fitted to the width a run was drawn at. The break and formatting tests draw lines through
 * PageScript and compare the writer's recorded paragraphs and BeginParagraph calls. The
 * font-fitting tests call FitFontSize against one formatter context, and a new page on that
 * context clears the sizes it remembers. A second test lets a substitution handler override the
 * proposed size for a paragraph.
 */
#include "ovParagraphBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PageScript.h"

namespace {

using namespace orv;
using orvtest::PageScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// In these cases, kind 1 is a lone bullet character or a letter in the symbol font. Kind 2 is a
// nonzero number, or a single letter, closed by a stop or a bracket. Every other word, including
// an empty one, is kind 0.
TEST(ParagraphMarkers, ListMarkerKindsOfFirstWords) {
  struct Case {
    const char* word;
    const char* font;
    uint8_t expected;
    const char* why;
  };
  const Case cases[] = {
      {"\x95", "Arial", 1, "a lone bullet"},
      {"7", "Arial", 0, "a lone digit is a section number whose text must stay"},
      {"\xC0", "Arial", 0, "a lone accented letter is a word"},
      {"o", "Arial", 0, "a lone letter in a text font"},
      {"o", "Symbol", 1, "a lone letter in the symbol font"},
      {"1.", "Arial", 2, "number and stop"},
      {"12)", "Arial", 2, "two digits and bracket"},
      {"0.", "Arial", 0, "zero is no item number"},
      {"b)", "Arial", 2, "letter and bracket"},
      {"ab)", "Arial", 0, "two letters"},
      {"a,", "Arial", 0, "a letter and comma is a word wrapped to the line start"},
      {"1:", "Arial", 0, "only a stop or a bracket closes an item number"},
      {"1.2", "Arial", 0, "ends in a digit"},
      {"", "Arial", 0, "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(ListMarkerKind(c.word, PageScript::Font(c.font)), c.expected) << c.why;
}

// Each line is one text run, drawn at its x and baseline in the named font.
struct Line {
  double x;
  double baseline;
  const char* text;
  const char* font;
};

// Draw calls Finish itself, so each script gets one call and no further runs afterwards.
void Draw(PageScript& script, const std::vector<Line>& lines) {
  for (const Line& line : lines) script.Text(line.x, line.baseline, line.text, PageScript::Font(line.font));
  script.Finish();
}

TEST(ParagraphBreaks, WhereParagraphsStart) {
  struct Case {
    const char* why;
    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
  };
  const Case cases[] = {
      {"a numbered line after plain text starts a list item",
       {{72, 100, "Plain text line", "Arial"}, {72, 114, "1. Numbered item", "Arial"}},
       {"Plain text line", " Numbered item"}},
      {"a dot leader line stands alone",
       {{72, 100, "Introduction", "Arial"}, {72, 114, "Contents.........5", "Arial"}},
       {"Introduction", "Contents.........5"}},
      {"baseline gaps of 12 then 30: the first line is split off",
       {{72, 100, "Line one of text", "Arial"},
        {72, 112, "Line two of text", "Arial"},
        {72, 142, "Line three of tx", "Arial"}},
       {"Line one of text", " ", "Line two of text Line three of tx"}},
      {"a second line 60 points below: its own paragraph, blank lines between",
       {{72, 100, "Line one of text", "Arial"}, {72, 160, "Line two of text", "Arial"}},
       {"Line one of text", " ", " ", " ", " ", " ", "Line two of text"}},
      {"a change of font starts a paragraph",
       {{72, 100, "Line one of text", "Arial"}, {72, 114, "Line two of text", "Times New Roman"}},
       {"Line one of text", "Line two of text"}},
      {"a right-aligned date above an address is set apart, not a first-line indent",
       {{450, 100, "Date: 3 December 2026", "Arial"},
        {72, 114, "Bluewater Supplies", "Arial"},
        {72, 128, "14 Quay Street", "Arial"}},
       {"Date: 3 December 2026", "Bluewater Supplies", "14 Quay Street"}},
  };
  for (const Case& c : cases) {
    PageScript script;
    Draw(script, c.lines);
    EXPECT_EQ(script.writer.Paragraphs(), c.paragraphs) << c.why << "\n" << script.writer.Log();
  }
}

TEST(ParagraphFormatting, SpacingAlignmentAndIndents) {
  struct Case {
    const char* why;
    std::vector<Line> lines;
    std::vector<std::string> begins;
  };
  const Case cases[] = {
      {"a paragraph 4 points more than its text height below the last: 2 points before it",
       {{72, 100, "Line one of text", "Arial"}, {72, 114, "Line two of text", "Times New Roman"}},
       {"BeginParagraph align=0 left=0 right=-2.5 before=0 spacing=10",
        "BeginParagraph align=0 left=0 right=-2.5 before=2 spacing=10"}},
      {"equal left edges, right edges within 5: justified; right indent 564 - 152 - 2.5",
       {{72, 100, "Line one of text", "Arial"}, {72, 112, "Line two of tex", "Arial"}},
       {"BeginParagraph align=3 left=0 right=409.5 before=0 spacing=12"}},
      {"right edges within 2, left edges apart: right-aligned, indents from the column edges",
       {{410, 100, "Right aligned line", "Arial"}, {475, 112, "Short", "Arial"}},
       {"BeginParagraph align=1 left=338 right=61.5 before=0 spacing=12"}},
  };
  for (const Case& c : cases) {
    PageScript script;
    Draw(script, c.lines);
    EXPECT_EQ(script.writer.CallsStartingWith("BeginParagraph"), c.begins) << c.why << "\n" << script.writer.Log();
  }
}

TEST(FontFitting, ASizeLoweredForOneFontLeavesOtherFontsAlone) {
  orvtest::ScreenGuard screen(72);
  // At 0.5, a 10-point character measures 5 points. The saved measurer is restored at the end.
  auto saved = SetTextMeasurer(std::make_shared<TFixedWidthMeasurer>(0.5));
  TovFormatterContext context;
  TovFormatterPage page(context, nullptr);
  auto run = [&](const char* font, double width) {
    TovFormatterText* r = page.Make<TovFormatterText>();
    r->Font = PageScript::Font(font);
    // Six characters are 30 points wide at size 10 and 18 at size 6. A run drawn 20 wide is
    // lowered to 6, the first listed size that fits.
    r->Text = u"abcdef";  // 30 points at size 10, 24 at 8 and 7, 18 at 6
    r->Width = width;
    return r;
  };
  struct Case {
    TovFormatterText* run;
    int size;
    bool substituted;
    const char* why;
  };
  // Choices are remembered per font and size in the context. The third case keeps 6 even though
  // its run is 30 wide. The fourth case reports substituted although its size was never lowered.
  const Case cases[] = {
      {run("Arial Unicode MS", 20), 6, true, "drawn narrower than measured: lowered until it fits"},
      {run("Arial", 20), 10, false, "another font of the same size is not shrunk"},
      {run("Arial Unicode MS", 30), 6, true, "the same font and size again: the remembered choice"},
      {run("Arial", 20), 10, true, "remembered, though nothing was lowered"},
  };
  for (const Case& c : cases) {
    bool substituted = false;
    EXPECT_EQ(FitFontSize(context, *c.run, substituted), c.size) << c.why;
    EXPECT_EQ(substituted, c.substituted) << c.why;
  }
  // Creating another page on the same context discards the remembered sizes. The Arial run is then
  // fitted afresh, with no substitution.
  TovFormatterPage nextPage(context, nullptr);
  bool substituted = true;
  EXPECT_EQ(FitFontSize(context, *cases[1].run, substituted), 10);
  EXPECT_FALSE(substituted) << "a new page forgets the sizes";
  SetTextMeasurer(saved);
}

TEST(FontFitting, TheHandlerChoosesTheSizeOfTheWholeParagraph) {
  PageScript script;
  std::vector<std::string> offers;
  script.formatter.SetOnFontSubstituting([&](TovFormatterElement* sender, TovFontSubstitutionEventArgs& args) {
    offers.push_back(std::to_string(static_cast<int>(sender->ElementType)) + " " + args.SourceFont.Name + " " +
                     std::to_string(args.SourceFont.Size) + "->" + std::to_string(args.SubstituteFont.Size));
    args.SubstituteFont.Size = 8;
  });
  TFont wide = PageScript::Font("Arial Unicode MS");
  // Drawn at 10/3 points a character, the fallback font measures 5: too wide.
  script.Text(72, 100, "abcdefghijklmno", wide, {.advance = 10.0 / 3});
  script.Text(72, 112, "abcdefghijklmn", wide, {.advance = 10.0 / 3});
  script.Text(72, 126, "Plain text", PageScript::Font("Arial"));
  script.Finish();
  // The handler is asked once, for the paragraph's first line. The size of 8 it sets is applied to
  // both lines of that paragraph.
  EXPECT_THAT(offers, ElementsAre("3 Arial Unicode MS 10->6"))
      << "raised once, for the paragraph's first line; the 10-point text in another font is not offered";
  // The plain Arial line keeps its own size of 10.
  EXPECT_THAT(script.writer.CallsStartingWith("SetFont"),
              ElementsAre("SetFont Arial Unicode MS 8", "SetFont Arial Unicode MS 8", "SetFont Arial 10"))
      << script.writer.Log();
}

}  // namespace
