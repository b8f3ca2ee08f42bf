/*
 * Checks how text runs drawn at given positions are laid out as paragraphs, tabbed rows, tables,
 * column sections and pictures. Each scenario draws runs or pictures on a PageScript, calls
 * Finish, and then reads back the writer's recorded calls through Paragraphs and
 * CallsStartingWith. A few tests skip the script and call InsertSmallLine, IsSideBySide or
 * FindColumn directly on lines made by a TovFormatterPage. Tests that install a fixed-width text
 * measurer keep the previous one and put it back at the end, so later tests measure as before.
 */
#include "ovPageLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CodePage1252.h"
#include "PageScript.h"
#include "TextMeasure.h"
#include "ovLayoutText.h"

namespace {

using namespace orv;
using orvtest::PageScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Left column first, then the right one, as a typesetter draws columns.
void TwoTextColumns(PageScript& script, double top, double rightX) {
  // Baselines step 12 points. All three left lines are drawn before any right line, so the
  // expected output also reflects drawing order and not only position.
  for (int i = 0; i < 3; ++i) script.Text(72, top + 12 * i, "Left column line " + std::to_string(i));
  for (int i = 0; i < 3; ++i) script.Text(rightX, top + 12 * i, "Right column line " + std::to_string(i));
}

TEST(PageLayoutRows, LinesOfOneColumnFlowIntoParagraphs) {
  PageScript script;
  script.Text(72, 100, "The first line of text");
  script.Text(72, 112, "and the second one.");
  script.Text(72, 160, "A new paragraph.");
  script.Finish();
  EXPECT_THAT(script.writer.Paragraphs(),
              ElementsAre("The first line of text and the second one.", " ", " ", " ", " ", "A new paragraph."))
      << script.writer.Log();
  // A single column of text opens no section.
  EXPECT_TRUE(script.writer.CallsStartingWith("BeginSection").empty());
  // The gap of 37 points below the first paragraph (160 - 112 - 10 - 1) is
  // filled by three blank lines of 10 points and one of 7.
  EXPECT_THAT(script.writer.CallsStartingWith("BeginParagraph"),
              ElementsAre(HasSubstr("align=3"), HasSubstr("spacing=10"), HasSubstr("spacing=10"),
                          HasSubstr("spacing=10"), HasSubstr("spacing=7"), HasSubstr("spacing=10")));
}

TEST(PageLayoutRows, WithTabsAWideGapBecomesATabInOneRow) {
  struct Case {
    const char* why;
    double secondX;
    TFont font;
    const char* expected;
  };
  // The column's left edge is the left margin, 72; a tab stands 2 points right of the run.
  const Case cases[] = {
      {"far right: merged into the row at a tab of x - 72 + 2", 300, PageScript::Font(), "WriteText \"Value\" tab=230"},
      {"a second run starting where the first ended: no tab", 92, PageScript::Font("Arial", 10, fsBold),
       "WriteText \"Value\""},
  };
  // First case: "Name" is 4 characters of 5 points, so it ends at 92. A run at 300 gets tab 300 -
  // 72 + 2 = 230. Second case: a run starting at exactly 92 follows with no tab, even in bold.
  for (const Case& c : cases) {
    PageScript script(TovFormattingMode::fmFormattedWithTabs);
    script.Text(72, 100, "Name");
    script.Text(c.secondX, 100, "Value", c.font);
    script.Finish();
    EXPECT_THAT(script.writer.CallsStartingWith("WriteText"), ElementsAre("WriteText \"Name\"", c.expected)) << c.why;
    // Either way the two runs stay on one row, so exactly one paragraph is written.
    EXPECT_EQ(script.writer.Paragraphs().size(), 1u) << c.why;
  }
}

// A cell whose text changes font (a superscript, a bold word) is one tab
// stop of the row its line joins, not a stop a run.
TEST(PageLayoutRows, RunsSharingAStopInTheirLineShareItInTheRow) {
  PageScript script(TovFormattingMode::fmFormattedWithTabs);
  script.Text(72, 100, "Country");
  // Text returns the x where the drawn run ends. Here that is 300 + 8 * 5 = 340, and it places the
  // superscript directly after it.
  double x = script.Text(300, 100, "Area (km");
  x = script.Text(x, 97, "2", PageScript::Font("Arial", 7));
  x = script.Text(x + 1, 100, ")");
  script.Text(x + 3, 100, "total", PageScript::Font("Arial", 10, fsBold));
  script.Finish();
  // Only the first run of the cell at 300 carries tab=230. The raised "2", the bracket and the
  // bold word follow in the same cell without tabs of their own.
  EXPECT_THAT(script.writer.CallsStartingWith("WriteText"),
              ElementsAre("WriteText \"Country\"", "WriteText \"Area (km\" tab=230", "WriteText \"2 \"",
                          "WriteText \") \"", "WriteText \"total\""))
      << script.writer.Log();
  EXPECT_EQ(script.writer.Paragraphs().size(), 1u) << script.writer.Log();
}

// A copy shifted by half a point counts as drawn at the same place, and so does an exact copy.
TEST(PageLayoutRows, TextDrawnTwiceAtOnePlaceKeepsOneCopy) {
  PageScript script;
  script.Text(72, 100, "Title");
  script.Text(72.5, 100, "Title");
  script.Text(72, 130, "Body");
  script.Text(72, 130, "Body");
  script.Finish();
  // Each duplicate is dropped once, leaving "Title" and "Body" joined in one paragraph.
  EXPECT_THAT(script.writer.Paragraphs(), ElementsAre("Title Body")) << script.writer.Log();
}

TEST(PageLayoutRows, AMarkBesideTextContainingItIsNoRepeat) {
  // Footnotes as a word processor sets them: small raised marks beside their
  // notes, which become a table. "1" and "2" occur in the notes' years, but
  // the notes stand clear of the marks, so they are not text drawn twice.
  PageScript script;
  // Each mark is drawn 4 points above its note's baseline in a 5-point font at x 72, and its note
  // at x 78 in an 8-point font. Rows are 11 points apart.
  const char* notes[][2] = {{"1", "2021 estimate"}, {"2", "2020 estimate"}, {"3", "2020 estimate"}};
  double baseline = 700;
  for (const auto& note : notes) {
    script.Text(72, baseline - 4, note[0], PageScript::Font("Arial", 5));
    script.Text(78, baseline, note[1], PageScript::Font("Arial", 8));
    baseline += 11;
  }
  script.Finish();
  // The three mark and note pairs form exactly one table. Every mark and note is still written,
  // including the repeated "2020 estimate".
  EXPECT_EQ(script.writer.CallsStartingWith("BeginTable").size(), 1u) << script.writer.Log();
  EXPECT_THAT(script.writer.CallsStartingWith("WriteText"),
              ElementsAre("WriteText \"1\"", "WriteText \"2021 estimate\"", "WriteText \"2\"",
                          "WriteText \"2020 estimate\"", "WriteText \"3\"", "WriteText \"2020 estimate\""))
      << script.writer.Log();
}

TEST(PageLayoutRows, ALoneSymbolFontBulletJoinsItsItemText) {
  struct Case {
    const char* font;
    size_t sections;
    const char* why;
  };
  const Case cases[] = {
      {"Wingdings", 0, "a symbol-font marker and its text become one row"},
      {"Arial", 1, "an ordinary character 58 points away stands in its own column"},
  };
  for (const Case& c : cases) {
    PageScript script;
    // The marker is one character wide, 72 to 77, leaving a 58-point gap before the item text at
    // 135. Only the font decides whether that gap is a column break.
    script.Text(72, 100, "\xC2\xA7", PageScript::Font(c.font));
    script.Text(135, 100, "Item text here");
    script.Finish();
    // The symbol font yields no section, while Arial yields one section with two columns.
    EXPECT_EQ(script.writer.CallsStartingWith("BeginSection").size(), c.sections) << c.why << "\n"
                                                                                   << script.writer.Log();
  }
}

TEST(PageLayoutBands, TwoAndThreeTextColumnsOpenSectionsWithColumns) {
  PageScript two;
  TwoTextColumns(two, 100, 300);
  two.Finish();
  // Left column 72..162 (18 characters of 5 points), right 300..395.
  EXPECT_THAT(two.writer.CallsStartingWith("BeginSection"), ElementsAre("BeginSection 3 40 (138,90) (0,95) (0,0)"))
      << two.writer.Log();
  // Two columns need one column break.
  EXPECT_EQ(two.writer.CallsStartingWith("NewColumn").size(), 1u);
  EXPECT_THAT(two.writer.Paragraphs(), ElementsAre("Left column line 0 Left column line 1 Left column line 2",
                                                   "Right column line 0 Right column line 1 Right column line 2"));

  PageScript three;
  for (double x : {72.0, 250.0, 430.0})
    for (int i = 0; i < 3; ++i) three.Text(x, 100 + 12 * i, "w1 w2 w3 w" + std::to_string(i));
  three.Finish();
  EXPECT_THAT(three.writer.CallsStartingWith("BeginSection"),
              ElementsAre("BeginSection 4 40 (123,55) (125,55) (0,55) (0,0)"))
      << three.writer.Log();
  // Three columns need two column breaks.
  EXPECT_EQ(three.writer.CallsStartingWith("NewColumn").size(), 2u);
}

TEST(PageLayoutBands, ColumnBandsAroundAFullWidthLineReturnToOneColumnBetween) {
  PageScript script;
  TwoTextColumns(script, 100, 300);
  // The heading is wider than either column, so it cannot belong to one. It ends the first column
  // band.
  script.Text(72, 200, "A heading across the whole width of the page, longer than both columns");
  TwoTextColumns(script, 240, 300);
  script.Finish();
  std::vector<std::string> sections = script.writer.CallsStartingWith("BeginSection");
  ASSERT_EQ(sections.size(), 3u) << script.writer.Log();
  EXPECT_THAT(sections[0], HasSubstr("BeginSection 3 40"));
  // The full-width line goes into a one-column section of its own between the two column bands.
  EXPECT_EQ(sections[1], "BeginSection 1 100 (0,492)") << "page 600 less margins 72 and 36";
  EXPECT_THAT(sections[2], HasSubstr("BeginSection 3 40"));
  // Each two-column band adds one column break.
  EXPECT_EQ(script.writer.CallsStartingWith("NewColumn").size(), 2u);
}

TEST(PageLayoutBands, APageNumberCentredUnderTwoColumnsStaysOutOfBoth) {
  PageScript script;
  TwoTextColumns(script, 100, 300);
  // Centred on the gap between 162 and 300, below the columns.
  script.Text(228.5, 140, "7");
  script.Finish();
  EXPECT_THAT(script.writer.Paragraphs(),
              ElementsAre("Left column line 0 Left column line 1 Left column line 2",
                          "Right column line 0 Right column line 1 Right column line 2", "7"))
      << script.writer.Log();
  // The page number ends up in a one-column section after the column band, not in either column.
  EXPECT_THAT(script.writer.CallsStartingWith("BeginSection"),
              ElementsAre(HasSubstr("BeginSection 3 40"), "BeginSection 1 100 (0,492)"));
}

// Equations set beside running text at heights between its lines line up
// with none of them; the gutter between them still makes two columns.
TEST(PageLayoutBands, ASparseColumnBesideRunningTextStaysApart) {
  PageScript script;
  // Running text has baselines from 100 to 212, 14 points apart.
  for (int i = 0; i < 9; ++i) script.Text(72, 100 + 14 * i, "running text line " + std::to_string(i));
  // The equations sit at baselines 107, 149 and 191, each halfway between two running lines. So no
  // equation shares a baseline with running text.
  for (int i : {0, 3, 6}) script.Text(320, 107 + 14 * i, "x = 2 cos t + " + std::to_string(i));
  script.Finish();
  std::vector<std::string> paragraphs = script.writer.Paragraphs();
  ASSERT_FALSE(paragraphs.empty()) << script.writer.Log();
  std::string text;
  for (const std::string& paragraph : paragraphs) text += paragraph + "|";
  // The whole left column, up to its last line, is written before any equation text.
  EXPECT_GT(text.find("x = 2"), text.find("running text line 8")) << "the right column after the left\n" << text;
  EXPECT_EQ(script.writer.CallsStartingWith("NewColumn").size(), 1u) << script.writer.Log();
  // Even though the rows do not line up, the equations are placed in a second column rather than a
  // table.
  EXPECT_TRUE(script.writer.CallsStartingWith("BeginTable").empty());
}

// A date above an address stands beside no line between the address's
// first and last; it is no column of its own.
TEST(PageLayoutBands, AShortLineAboveAColumnOfShortLinesOpensNoColumns) {
  PageScript script;
  // The date ends at 450, far right of the address lines, but its baseline of 100 lies above the
  // first address line at 112.
  script.Text(400, 100, "3 December");
  for (int i = 0; i < 4; ++i) script.Text(72, 112 + 12 * i, "Address line " + std::to_string(i));
  script.Finish();
  EXPECT_TRUE(script.writer.CallsStartingWith("NewColumn").empty()) << script.writer.Log();
}

TEST(PageLayoutRows, AMarginLineNumberStaysWithItsLineOfProse) {
  PageScript script;
  for (int i = 0; i < 4; ++i) {
    // The line numbers at x 40 share each prose line's baseline.
    script.Text(40, 100 + 12 * i, std::to_string(i + 1));
    script.Text(72, 100 + 12 * i, "a line of prose that runs across the page " + std::to_string(i));
  }
  script.Finish();
  // The numbers cause neither a table nor a column split.
  EXPECT_TRUE(script.writer.CallsStartingWith("BeginTable").empty()) << script.writer.Log();
  EXPECT_TRUE(script.writer.CallsStartingWith("NewColumn").empty());
  std::string text;
  for (const std::string& paragraph : script.writer.Paragraphs()) text += paragraph + " ";
  EXPECT_NE(text.find("1"), std::string::npos);
  // Each number is written before its prose, so the first "1" found precedes the first prose text.
  EXPECT_LT(text.find("1"), text.find("a line of prose")) << text;
}

TEST(PageLayoutSymbols, ASmallRaisedMarkMovesIntoItsLine) {
  struct Case {
    const char* why;
    double markX;
    const char* mark;
    double textX;
    const char* expected;
  };
  const Case cases[] = {
      {"after the end of the line: appended, not lost", 93, "TM", 72, "AcmeTM"},
      {"a registered sign after the end", 93, "\xC2\xAE", 72, "Acme\xC2\xAE"},
      {"a copyright sign after the end", 93, "\xC2\xA9", 72, "Acme\xC2\xA9"},
  };
  // "Acme" is 4 characters from 72, ending at 92. A mark at 93 lies past the end of the line, and
  // the expected output shows it appended with no space.
  for (const Case& c : cases) {
    PageScript script;
    // Drawn first, 5 points tall, raised inside the band of the 10-point line.
    script.Text(c.markX, 96, c.mark, PageScript::Font("Arial", 5));
    script.Text(c.textX, 100, "Acme");
    script.Finish();
    // The small mark is not kept as a line of its own: exactly one paragraph holds both.
    EXPECT_THAT(script.writer.Paragraphs(), ElementsAre(c.expected)) << c.why << "\n" << script.writer.Log();
  }
}

TEST(PageLayoutSymbols, ASmallLineGoesWhereItsXFallsInTheTarget) {
  orvtest::ScreenGuard screen(72);
  // SetTextMeasurer returns the measurer it replaces. That measurer is restored at the end of the
  // test.
  auto saved = SetTextMeasurer(std::make_shared<TFixedWidthMeasurer>(0.5));
  struct Case {
    const char* why;
    double x;
    std::vector<std::u16string> expected;
  };
  // "Hello" at 0, 5 points a character; the small line holds two runs.
  const Case cases[] = {
      {"inside the run: before the character whose end passes x", 12, {u"He\u00AE!llo"}},
      {"before the run: every small run inserted in front", -5, {u"\u00AE", u"!", u"Hello"}},
      {"beyond every run: appended, nothing lost", 30, {u"Hello", u"\u00AE", u"!"}},
  };
  for (const Case& c : cases) {
    TovFormatterContext context;
    TovFormatterPage page(context, nullptr);
    auto line = [&](double x, std::vector<std::u16string> texts) {
      TovFormatterTextLine* l = page.Make<TovFormatterTextLine>();
      l->X = x;
      for (const std::u16string& text : texts) {
        TovFormatterText* run = page.Make<TovFormatterText>();
        run->X = x;
        run->Text = text;
        l->AddRun(run);
      }
      return l;
    };
    // The target holds one run, "Hello", starting at 0, which ends at 25. The small line holds two
    // runs, both starting at the case's x.
    TovFormatterTextLine* target = line(0, {u"Hello"});
    TovFormatterTextLine* small = line(c.x, {u"\u00AE", u"!"});
    // Before the target or beyond its end, the small runs stay separate runs, in their own order.
    // Inside a run, their text is merged into that run's text.
    InsertSmallLine(*target, *small);
    std::vector<std::u16string> texts;
    for (const TovFormatterText* run : target->Runs) texts.push_back(run->Text);
    EXPECT_EQ(texts, c.expected) << c.why;
    // Every run is moved out of the small line, so none is left behind or duplicated.
    EXPECT_TRUE(small->Runs.empty()) << c.why;
  }
  SetTextMeasurer(saved);
}

TEST(PageLayoutPictures, PicturesCrossedByTextAreWrittenBehindIt) {
  struct Case {
    const char* why;
    double left, top, right, bottom;
    bool behind;
  };
  const Case cases[] = {
      {"beside the text", 300, 90, 400, 190, false},
      {"between two paragraphs", 72, 120, 172, 180, false},
      {"under a line of text", 60, 95, 200, 130, true},
  };
  for (const Case& c : cases) {
    PageScript script;
    script.Text(72, 100, "Text beside a picture");
    script.Text(72, 200, "Text below it");
    script.Picture(c.left, c.top, c.right, c.bottom);
    script.Finish();
    std::vector<std::string> pictures = script.writer.CallsStartingWith("StretchDrawImage");
    ASSERT_EQ(pictures.size(), 1u) << c.why;
    // Moved into the margin frame: left margin 72, top margin 90 - 3.
    std::string expected = "StretchDrawImage " + orvtest::Num(c.left - 72) + " " + orvtest::Num(c.top - 87) + " " +
                           orvtest::Num(c.right - 72) + " " + orvtest::Num(c.bottom - 87) + " 10x10" +
                           (c.behind ? " behind" : "");
    EXPECT_EQ(pictures[0], expected) << c.why;
  }
}

TEST(PageLayoutEvents, ADeletedRowIsGoneAndTheRowsBelowAreOfferedAgain) {
  PageScript script;
  std::vector<std::string> offered;
  // The handler receives every detected element. It skips anything that is not a text line and
  // records each line's text in the order offered.
  script.formatter.SetOnElementDetected([&](TovFormatterElement*, TovFormatterElement* element, TovAction& action) {
    if (element->ElementType != TovElementType::etTextLine) return;
    std::string text = LineText(*static_cast<TovFormatterTextLine*>(element));
    offered.push_back(text);
    // Setting the action to acDelete tells the formatter to drop this line.
    if (text == "Second") action = TovAction::acDelete;
  });
  script.Text(72, 100, "First");
  script.Text(72, 130, "Second");
  script.Text(72, 160, "Third");
  script.Finish();
  // Lines are offered from the bottom up. Deleting "Second" makes "Third", the line below it, be
  // offered again before "First".
  EXPECT_THAT(offered, ElementsAre("Third", "Second", "Third", "First"));
  std::vector<std::string> paragraphs = script.writer.Paragraphs();
  EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), "Second"), 0);
  // Although "Third" was offered twice, it is written only once.
  EXPECT_EQ(std::count(paragraphs.begin(), paragraphs.end(), "Third"), 1);
}

TEST(PageLayoutGeometry, SideBySideAndColumnLookup) {
  TovFormatterContext context;
  TovFormatterPage page(context, nullptr);
  // Each line is given its x, its baseline y, its right edge and its height.
  auto line = [&](double x, double y, double right, double height) {
    TovFormatterTextLine* l = page.Make<TovFormatterTextLine>();
    l->X = x;
    l->Y = y;
    l->SetRight(right);
    l->SetHeight(height);
    return l;
  };
  struct SideCase {
    const char* why;
    TovFormatterTextLine* a;
    TovFormatterTextLine* b;
    bool expected;
  };
  const SideCase sides[] = {
      {"same baseline, even overlapping", line(0, 100, 50, 10), line(10, 100, 60, 10), true},
      {"bands overlap, apart horizontally", line(0, 100, 50, 10), line(60, 104, 90, 10), true},
      {"bands overlap, overlapping horizontally", line(0, 100, 50, 10), line(40, 104, 90, 10), false},
      {"one below the other", line(0, 100, 50, 10), line(60, 112, 90, 10), false},
      {"missing line", line(0, 100, 50, 10), nullptr, false},
  };
  // In these cases, lines on one baseline count as side by side even when they overlap. Lines with
  // overlapping height bands count only when they are apart horizontally, as with 50 against 60
  // but not 50 against 40. A line fully below the other, 112 against 100 with height 10, does not
  // count, and neither does a null line.
  for (const SideCase& c : sides) EXPECT_EQ(IsSideBySide(c.a, c.b, 2), c.expected) << c.why;

  // The two columns span x 72 to 172 and 300 to 400.
  const std::vector<TovFormatterRect> columns = {{72, 0, 172, 10}, {300, 0, 400, 10}};
  struct FindCase {
    const char* why;
    TovFormatterRect box;
    int expected;
    bool beyond;
  };
  const FindCase finds[] = {
      {"inside the first", {80, 0, 150, 0}, 0, false},
      {"inside the second", {310, 0, 380, 0}, 1, false},
      {"overlapping both", {150, 0, 320, 0}, -1, false},
      {"right of every column", {450, 0, 500, 0}, -1, true},
      {"between the two", {200, 0, 250, 0}, 0, false},
      {"centred on the gap, as a page number under both", {231, 0, 241, 0}, -1, false},
  };
  // In these cases, a box inside one column returns that column's index. A box in the gap returns
  // the column before it, unless the box is centred on the gap. A box overlapping both returns -1.
  // A box right of every column returns -1 and sets beyond.
  for (const FindCase& c : finds) {
    bool beyond = false;
    EXPECT_EQ(FindColumn(c.box, columns, beyond), c.expected) << c.why;
    EXPECT_EQ(beyond, c.beyond) << c.why;
  }
  bool beyond = false;
  // With no columns at all, -1 is returned and beyond is set, so the box counts as lying past
  // every column.
  EXPECT_EQ(FindColumn({0, 0, 1, 1}, {}, beyond), -1);
  EXPECT_TRUE(beyond) << "no columns yet";
}

}  // namespace
