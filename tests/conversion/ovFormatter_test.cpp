#include "ovFormatter.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "Bitmap.h"
#include "Limits.h"
#include "CodePage1252.h"
#include "PageScript.h"
#include "SpaceMeasurer.h"

namespace {

using namespace orv;
using orvtest::PageScript;

// Run text is held as UTF-16 while expectations are written as UTF-8 literals, so each run goes
// through the cp1252 helper before it is compared.
std::string Utf8(const std::u16string& text) { return cp1252::ToUtf8(text); }

// Line texts of the collected page, runs separated by "|".
std::vector<std::string> Lines(const TovFormatter& formatter) {
  std::vector<std::string> lines;
  // Each page line becomes one vector entry, so an expectation with two entries means two lines,
  // even when both share a baseline.
  for (const TovFormatterTextLine* line : formatter.Page()->Lines) {
    std::string text;
    for (const TovFormatterText* run : line->Runs) text += (text.empty() ? "" : "|") + Utf8(run->Text);
    lines.push_back(text);
  }
  return lines;
}

// One case of the join table: the first string is always "AA" at x 100, and only the second
// string, its position, its font and its operator flag vary.
struct JoinCase {
  const char* why;
  std::string second;     // the text placed after "A" at x 100
  double secondX;         // where it starts
  TFont font;             // its font
  // Marks the second string as part of the same text operator as the first; in the cases, a colour
  // change then no longer splits the run, but a large gap still starts a new line.
  bool continuesOperator;
  std::vector<std::string> expected;
};

TEST(FormatterAddChar, CharactersJoinRunsLinesAsTheirGapsAndFontsSay) {
  // "AA" at 100 ends at 110; "W" and a space measure 5 points.
  TFont arial = PageScript::Font();
  TFont red = PageScript::Font("Arial", 10, 0, clRed);
  // With a 10-point font an em is 10 points and "AA" ends at 110. A second string at 111 leaves 1
  // point, at 114 leaves 4 points (0.4 em), at 117 leaves 7 points (more than the 5-point space)
  // and at 125 leaves 15 points (more than two 5-point W widths).
  const JoinCase cases[] = {
      {"1 point (a tenth of an em, a kern) after the end, same font: same run", "B", 111, arial, false, {"AAB"}},
      {"more than a space away from a new string: a space is inserted", "B", 117, arial, false, {"AA B"}},
      {"a gap of 0.4 em, narrower than the measured space: a space", "B", 114, arial, false, {"AA B"}},
      {"the wide fallback font gets no space", "B", 117, PageScript::Font("Arial Unicode MS"), true, {"AAB"}},
      {"colour differs: second run of the same line", "B", 111, red, false, {"AA|B"}},
      {"colour differs but the operator continues: same run", "B", 111, red, true, {"AAB"}},
      {"beyond two W widths: a second line on the same baseline", "B", 125, arial, false, {"AA", "B"}},
      {"far away in the same operator (a table row set as one string): a second line", "B", 300, arial, true,
       {"AA", "B"}},
      {"colour differs a word gap away: the space ends the first run", "B", 117, red, false, {"AA |B"}},
  };
  for (const JoinCase& c : cases) {
    PageScript script;
    script.Text(100, 100, "AA");
    script.Text(c.secondX, 100, c.second, c.font, {.continuesOperator = c.continuesOperator});
    EXPECT_EQ(Lines(script.formatter), c.expected) << c.why;
  }
}

// "A" at 100 ends at 105, so "B" at 112 leaves a 7-point gap, wider than the 5-point space; a
// single-character first run still gets the inserted space.
TEST(FormatterAddChar, AGapAfterAOneCharacterRunIsAWordBreak) {
  PageScript script;
  script.Text(100, 100, "A");
  script.Text(112, 100, "B");
  EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{"A B"});
}

// The answer must not hang on which font a machine measures with.
struct StandInSpace {
  double spaceRatio;
  const char* what;
};
const StandInSpace kStandInSpaces[] = {
    {0.5, "a space of half an em, as a CJK fallback face measures"},
    {0.2, "a narrow space"},
    {0, "no space, as a face that cannot be loaded measures"},
};

TEST(FormatterAddChar, CharacterSpacingAsWideAsASpaceSeparatesWords) {
  // Inside one string only a gap of more than a fifth of an em is a word
  // gap, so letter-spaced text stays one word.
  struct {
    double charSpacing;
    const char* expected;
    const char* why;
  } cases[] = {
      {4.5, "R M", "a converter's word gap set as character spacing"},
      {2.5, "R M", "a quarter em, Times's own space set as character spacing"},
      {2, "RM", "letter spacing"},
      {-1, "RM", "tight spacing"},
  };
  for (const StandInSpace& standIn : kStandInSpaces) {
    for (const auto& c : cases) {
      PageScript script;
      SetTextMeasurer(std::make_shared<orvtest::SpaceMeasurer>(standIn.spaceRatio));
      script.Text(100, 100, "RM", PageScript::Font(), {.charSpacing = c.charSpacing});
      EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{c.expected}) << c.why << ", " << standIn.what;
    }
  }
}

TEST(FormatterAddChar, AKernBetweenStringsIsNoWordGapWhateverTheStandInMeasures) {
  struct {
    double secondX;  // "AA" ends at 110
    const char* expected;
    const char* why;
  } cases[] = {
      {111, "AAB", "a kern of a tenth of an em"},
      {112, "AA B", "a fifth of an em"},
  };
  for (const StandInSpace& standIn : kStandInSpaces) {
    for (const auto& c : cases) {
      PageScript script;
      SetTextMeasurer(std::make_shared<orvtest::SpaceMeasurer>(standIn.spaceRatio));
      script.Text(100, 100, "AA");
      script.Text(c.secondX, 100, "B");
      EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{c.expected}) << c.why << ", " << standIn.what;
    }
  }
}

TEST(FormatterAddChar, ListMarkersAndBoldNumbersKeepTheirTextOnTheLine) {
  struct Case {
    const char* why;
    std::string marker;
    TFont markerFont;
    TFont textFont;
    double textX;
    std::vector<std::string> expected;
  };
  TFont arial = PageScript::Font();
  TFont bold = PageScript::Font("Arial", 10, fsBold);
  // The marker always stands at x 100 and only the text moves. A recognised marker (a bullet, a
  // number and stop, a letter and bracket, or a bold number before bold text) keeps its text as a
  // second run. A plain word, a lone letter, a bold number before plain text, a marker too far
  // away, or text drawn to its left each end up as separate lines.
  const Case cases[] = {
      {"a bullet 20 points before its text: second run", "\xE2\x80\xA2", arial, arial, 125, {"\xE2\x80\xA2|Item"}},
      {"a bullet beyond eight space widths: separate line", "\xE2\x80\xA2", arial, arial, 150, {"\xE2\x80\xA2", "Item"}},
      {"a number and stop: second run", "3.", arial, arial, 130, {"3.|Item"}},
      {"a letter and bracket: second run", "b)", arial, arial, 130, {"b)|Item"}},
      {"a plain word is no marker", "Xy", arial, arial, 130, {"Xy", "Item"}},
      {"a lone accented letter is a word, no marker", "\xC3\x80", arial, arial, 130, {"\xC3\x80", "Item"}},
      {"a bold section number before bold text", "12.", bold, bold, 140, {"12.|Item"}},
      {"a bold number before plain text is no heading", "12.", bold, arial, 140, {"12.", "Item"}},
      {"a bold number beyond eight space widths is a cell of its own", "25", bold, bold, 200, {"25", "Item"}},
      {"text drawn left of a lone sign: the sign begins no line, no marker", "+", arial, arial, 75, {"+", "Item"}},
  };
  for (const Case& c : cases) {
    PageScript script;
    script.Text(100, 100, c.marker, c.markerFont);
    script.Text(c.textX, 100, "Item", c.textFont);
    EXPECT_EQ(Lines(script.formatter), c.expected) << c.why;
  }
}

TEST(FormatterAddChar, RunsRecordPositionsWidthsAndIdentifiers) {
  PageScript script;
  script.Text(100, 100, "AB");
  // The red "C" starts 1 point after "AB" ends at 110 and is 5 points wide, so it ends at 116;
  // that gives the line a right edge of 116 and a width of 16 from x 100.
  script.Text(106 + 5, 100, "C", PageScript::Font("Arial", 10, 0, clRed));
  const TovFormatterTextLine& line = *script.formatter.Page()->Lines.at(0);
  ASSERT_EQ(line.RunCount(), 2);
  EXPECT_EQ(line.Y, 100);
  EXPECT_EQ(line.X, 100);
  EXPECT_EQ(line.Right(), 116);
  EXPECT_EQ(line.Width(), 16);
  EXPECT_EQ(line.Height(), 10);
  // A change of font is no tab stop: both runs stand at index 0.
  EXPECT_EQ(line.LastRunIndex, 0);
  const TovFormatterText& first = *line.Runs[0];
  EXPECT_EQ(first.Width, 10);
  EXPECT_EQ(first.EndX, 110);
  // Here the two runs get the ids 1 and 2 in the order they are made, and the first run keeps both
  // of its character boxes.
  EXPECT_EQ(first.Id, 1);
  EXPECT_EQ(first.CharBoxes.size(), 2u);
  EXPECT_EQ(line.Runs[1]->RunIndex, 0);
  EXPECT_EQ(line.Runs[1]->Id, 2);
  EXPECT_EQ(line.Runs[1]->EndX, 116) << "a run ends after its first character";
}

TEST(FormatterAddChar, ASuperscriptNearTheLineEndJoinsTheLineInItsOwnFont) {
  PageScript script;
  script.Text(100, 100, "x");
  // The 6-point "2" starts 1 point after "x" ends at 105 and stands 4 points above its baseline;
  // it joins the same line as a second run in its own font, not as a new line.
  script.Text(106, 96, "2", PageScript::Font("Arial", 6));
  ASSERT_EQ(Lines(script.formatter), std::vector<std::string>{"x|2"}) << "no word gap, no tab stop";
  const TovFormatterTextLine& line = *script.formatter.Page()->Lines[0];
  EXPECT_EQ(line.Runs[0]->CharBoxes.size(), 1u) << "the raised box is not the base run's";
  EXPECT_EQ(line.Runs[1]->Font.Size, 6);
  EXPECT_EQ(line.Runs[1]->RunIndex, 0);
}

// Producers that set a line's letters first and its symbols in another
// font afterwards: a glyph drawn between two characters of a line on its
// baseline takes its place there, a run of its own font in the same tab stop.
TEST(FormatterAddChar, AGlyphDrawnLaterBetweenALinesCharactersStandsInItsPlace) {
  const TFont symbol = PageScript::Font("Symbol");
  struct {
    const char* why;
    double second;        // where "OB" starts ("OA" stands at 100 to 110)
    const char* late;     // drawn after both
    double lateX;
    double lateAdvance;
    std::vector<std::string> expected;
  } cases[] = {
      {"in a word gap: spaces on both sides", 119, "+", 112, 5, {"OA| + |OB"}},
      {"in a word gap, touching the left letter: a space after it only", 119, "+", 110, 5, {"OA|+ |OB"}},
      {"tight between two letters: no spaces", 111, "-", 110.2, 0.6, {"OA|-|OB"}},
      {"over a letter (an accent): not in the text", 119, "\xc2\xb4", 106, 5, {"OA OB", "\xc2\xb4"}},
      {"left of the line: not inside it", 119, "+", 90, 5, {"OA OB", "+"}},
      {"past the line's end: flows on as before", 119, "+", 130, 5, {"OA OB|+"}},
  };
  // "OA" spans 100 to 110 and "OB" starts at 119, leaving a 9-point word gap. A "+" at 112 with
  // advance 5 ends at 117, leaving room on both sides and so getting a space on each. At 110 it
  // touches "OA" and gets a space only after it. At 106 it lies over a letter and is kept out of
  // the text.
  for (const auto& c : cases) {
    PageScript script;
    script.Text(100, 100, "OA");
    script.Text(c.second, 100, "OB");
    script.Text(c.lateX, 100, c.late, symbol, {.advance = c.lateAdvance});
    EXPECT_EQ(Lines(script.formatter), c.expected) << c.why;
  }
  // After the table, two symbols are drawn late into a line of three words, followed by "x" past
  // the line's end; the "x" must append at the end of the line, not after the last inserted glyph.
  PageScript script;
  script.Text(100, 100, "OA");
  script.Text(119, 100, "OB");
  script.Text(138, 100, "OC");
  script.Text(112, 100, "+", symbol);
  script.Text(131, 100, "=", symbol);
  script.Text(151, 100, "x");
  EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{"OA| + |OB| = |OC x"})
      << "the line's own text goes on at its end afterwards";
}

// Each glyph drawn inside a line looks at the line's characters up to its
// place; a page's search is bounded, and glyphs past it join as others do.
// The next page, begun as the page loop begins it, searches afresh.
TEST(FormatterAddChar, SearchingLinesForPlacesStopsAtThePageBudgetAndTheNextPageHasItsOwn) {
  constexpr int kLetters = 4000;
  PageScript script;
  for (int k = 0; k < kLetters; ++k) script.Text(100 + 10.0 * k, 100, "a");
  // Every glyph stands in a gap near the line's end, so each looks at nearly
  // all of the line's characters (letters and spaces).
  const int glyphs = static_cast<int>(limits::kMaxInLineSearchPerPage / (2 * kLetters)) + 100;
  for (int j = 0; j < glyphs; ++j)
    script.Text(100 + 10.0 * (kLetters - 1 - j) - 3.5, 100, "+", PageScript::Font("Symbol"), {.advance = 2});
  const auto& lines = script.formatter.Page()->Lines;
  int inside = 0;
  for (const TovFormatterText* run : lines.front()->Runs) inside += run->Text.find(u'+') != std::u16string::npos;
  EXPECT_GT(inside, 0);
  EXPECT_LT(inside, glyphs);
  // Every glyph that is not placed inside the line becomes a line of its own, so the page holds
  // one line plus those glyphs.
  EXPECT_EQ(static_cast<int>(lines.size()), 1 + glyphs - inside) << "each glyph past the budget a line of its own";
  // EndPage followed by NewPage, in the order the page loop uses, gives the next page its own
  // search budget, so the same placement succeeds again.
  script.formatter.EndPage();
  script.formatter.NewPage();
  script.Text(100, 100, "OA");
  script.Text(119, 100, "OB");
  script.Text(112, 100, "+", PageScript::Font("Symbol"));
  EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{"OA| + |OB"}) << "the sign in its place on the next page";
}

TEST(FormatterAddChar, SpacesAndZeroCharactersStartNothing) {
  PageScript script;
  script.Text(100, 100, " ");
  EXPECT_TRUE(script.formatter.Page()->Lines.empty()) << "a lone space is dropped";
  script.Text(100, 100, std::string("a\0b", 3));
  // The dropped glyph leaves a gap as wide as a space inside the string.
  EXPECT_EQ(Lines(script.formatter), std::vector<std::string>{"a b"}) << "U+0000 would end the written text early";
}

TEST(FormatterAddChar, CharactersOffThePageAreDropped) {
  PageScript script;
  // Both positions lie off the page, one left of it and one below it, so neither character starts
  // a line.
  script.formatter.PlaceChar(PageScript::Font(), MakeRect(0, 0, 5, 10), -1, 700, 5, false, false, u'a', 0);
  script.formatter.PlaceChar(PageScript::Font(), MakeRect(0, 0, 5, 10), 10, 801, 5, false, false, u'b', 0);
  EXPECT_TRUE(script.formatter.Page()->Lines.empty());
}

// Both characters have a box 20 points tall: the wide fallback font's line takes its 10-point font
// size as height, while Arial's line takes the box height of 20.
TEST(FormatterAddChar, WideFallbackFontLinesTakeTheFontSizeAsHeight) {
  PageScript script;
  script.Text(100, 100, "A", PageScript::Font("Arial Unicode MS", 10), {.boxHeight = 20});
  EXPECT_EQ(script.formatter.Page()->Lines.at(0)->Height(), 10);
  script.Text(100, 200, "A", PageScript::Font("Arial", 10), {.boxHeight = 20});
  EXPECT_EQ(script.formatter.Page()->Lines.at(1)->Height(), 20);
}

TEST(FormatterMargins, MarginsShrinkToTheContentLessThreePointsAtTopAndBottom) {
  struct Case {
    const char* why;
    bool withText;
    double left, top, right, bottom;
  };
  // The start margins are 72, 107, 36 and 33 (left, top, right, bottom). "Wide" on baseline 60 has
  // its top at 50, so the top margin becomes 50 − 3 = 47 and the left margin becomes the text's x
  // of 50.
  const Case cases[] = {
      {"an empty page keeps the start margins", false, 72, 107, 36, 33},
      // "Wide" from 50 to 70 on baseline 60 (top 50); nothing reaches the bottom or right margins.
      {"text near the corner pulls left and top in", true, 50, 47, 36, 33},
  };
  for (const Case& c : cases) {
    PageScript script;
    if (c.withText) script.Text(50, 60, "Wide");
    // Margins are written to the writer when the page ends, so EndPage must run before the page
    // settings are read.
    script.formatter.EndPage();
    const TovPageSettings& written = script.writer.GetPageSettings();
    EXPECT_EQ(written.LeftMargin(), c.left) << c.why;
    EXPECT_EQ(written.TopMargin(), c.top) << c.why;
    EXPECT_EQ(written.RightMargin(), c.right) << c.why;
    EXPECT_EQ(written.BottomMargin(), c.bottom) << c.why;
  }
}

TEST(FormatterBrackets, PagesAndHooksFollowTheDocumentOrder) {
  PageScript script;
  std::vector<std::string> hooks;
  script.formatter.SetOnFormatPage([&](TovDocumentWriter*, int page) { hooks.push_back("format " + std::to_string(page)); });
  script.formatter.SetOnEndPage([&](TovDocumentWriter*, int page) { hooks.push_back("end " + std::to_string(page)); });
  script.formatter.SetOnEndDoc([&](TovDocumentWriter*) { hooks.push_back("doc"); });
  script.Text(100, 100, "One");
  script.formatter.EndPage();
  // Between EndPage and NewPage there is no current page. NewPage returns 1 here, while the hooks
  // name that page 2.
  EXPECT_EQ(script.formatter.Page(), nullptr);
  EXPECT_EQ(script.formatter.NewPage(), 1);
  script.Text(100, 100, "Two");
  script.Finish();
  EXPECT_EQ(hooks, (std::vector<std::string>{"format 1", "end 1", "format 2", "end 2", "doc"}));
  // Two pages are written, yet only one NewPage call reaches the writer.
  EXPECT_EQ(script.writer.CallsStartingWith("NewPage").size(), 1u);
  EXPECT_EQ(script.writer.Paragraphs(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(script.writer.Calls().front(), "BeginDoc");
  EXPECT_EQ(script.writer.Calls().back(), "EndDoc");
}

// The output writer fails to start a page.
class FailingNewPageWriter : public orvtest::RecordingWriter {
 public:
  // Makes every page start fail with an exception, to check what state the formatter is left in
  // afterwards.
  int NewPage() override { throw std::runtime_error("disk full"); }
};

TEST(FormatterBrackets, AFailedNewPageReportsAndLeavesAPageToFill) {
  FailingNewPageWriter writer;
  TovFormatter formatter(writer);
  formatter.SetMeasurementUnit(TovMeasurementUnit::muPoints);
  formatter.BeginDoc();
  // BeginDoc leaves a page open, so it is ended before the failing NewPage is attempted.
  formatter.EndPage();
  EXPECT_THROW(formatter.NewPage(), std::runtime_error);
  // Even though the writer's NewPage threw, the formatter still has a page: placing a character,
  // drawing a picture and ending the page all proceed without throwing.
  formatter.PlaceChar(PageScript::Font(), MakeRect(0, 0, 5, 10), 100, 700, 5, false, false, u'a', 0);
  formatter.StretchDrawImage(MakeRect(0, 0, 5, 5), TBitmap(10, 10));
  EXPECT_NO_THROW(formatter.EndPage());
}

TEST(FormatterPictures, PicturesAreDroppedUnseenOnlyWhenTheHandlerDeletesThem) {
  struct Case {
    const char* why;
    std::optional<TovAction> answer;  // none: no handler
    bool dropped;
  };
  const Case cases[] = {
      {"no handler keeps pictures", std::nullopt, false},
      {"a handler deleting pictures", TovAction::acDelete, true},
      {"a handler keeping them", TovAction::acRetain, false},
      {"a handler leaving their space", TovAction::acLeaveSpace, false},
  };
  for (const Case& c : cases) {
    PageScript script;
    if (c.answer)
      script.formatter.SetOnElementDetected([&](TovFormatterElement*, TovFormatterElement* element, TovAction& action) {
        if (element->ElementType == TovElementType::etImage) action = *c.answer;
      });
    // DropsPictures reports true only when the handler answers acDelete, and asking the question
    // leaves the page's image list empty.
    EXPECT_EQ(script.formatter.DropsPictures(), c.dropped) << c.why;
    EXPECT_TRUE(script.formatter.Page()->Images.empty()) << c.why << ": the question adds no picture";
  }
}

}  // namespace
