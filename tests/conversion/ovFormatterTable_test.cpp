/*
 * Tests how the formatter turns text drawn on a page into tables, and how a table cell emits its
 * lines. PageScript places text at given positions and records the writer's calls after Finish.
 * TableCalls keeps only the table calls so that each test can compare them in order. Blocks of
 * rows become tables, while bullet columns and column-after-column text stay as text. Rows are
 * kept in vertical order, and cell lines beside one another are padded with spaces measured by
 * whichever text measurer is installed.
 */
#include "ovFormatterTable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PageScript.h"
#include "SpaceMeasurer.h"

namespace {

using namespace orv;
using orvtest::PageScript;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// rfind with start 0 matches only at the front, so each test is a prefix check.
std::vector<std::string> TableCalls(const orvtest::RecordingWriter& writer) {
  std::vector<std::string> calls;
  for (const std::string& call : writer.Calls())
    if (call.rfind("BeginTable", 0) == 0 || call.rfind("AddRow", 0) == 0 || call.rfind("SetCellRight", 0) == 0 ||
        call.rfind("BeginCellParagraph", 0) == 0 || call.rfind("WriteText", 0) == 0 || call == "EndTable")
      calls.push_back(call);
  return calls;
}

TEST(Tables, AShortCellBlockDrawnRowByRowBecomesATable) {
  PageScript script;
  const char* rows[][2] = {{"Apple", "12"}, {"Banana", "7"}, {"Cherry", "30"}};
  double baseline = 100;
  for (const auto& row : rows) {
    script.Text(72, baseline, row[0]);
    script.Text(300, baseline, row[1]);
    baseline += 12;
  }
  script.Finish();
  // Rows 12 apart; the last one its box height (10) plus 5. Column edges from
  // the left margin: the second column's left (300) and its right (310).
  EXPECT_THAT(TableCalls(script.writer),
              ElementsAre("BeginTable 2 0 90", "AddRow 12", "SetCellRight 0 228",
                          "BeginCellParagraph 0 valign=1 left=0", "WriteText \"Apple\"", "SetCellRight 1 238",
                          "BeginCellParagraph 1 valign=1 left=0", "WriteText \"12\"", "AddRow 12",
                          "SetCellRight 0 228", "BeginCellParagraph 0 valign=1 left=0", "WriteText \"Banana\"",
                          "SetCellRight 1 238", "BeginCellParagraph 1 valign=1 left=0", "WriteText \"7\"",
                          "AddRow 15", "SetCellRight 0 228", "BeginCellParagraph 0 valign=1 left=0",
                          "WriteText \"Cherry\"", "SetCellRight 1 238", "BeginCellParagraph 1 valign=1 left=0",
                          "WriteText \"30\"", "EndTable"))
      << script.writer.Log();
  // Becoming a table must not also open a section.
  EXPECT_TRUE(script.writer.CallsStartingWith("BeginSection").empty());
}

TEST(Tables, BulletColumnsAndRunningTextStayColumns) {
  struct Case {
    const char* why;
    bool bulletColumn;
  };
  const Case cases[] = {{"a first column of bullets is a list", true},
                        {"text drawn column after column is running text", false}};
  for (const Case& c : cases) {
    PageScript script;
    for (int i = 0; i < 3; ++i) {
      double baseline = 100 + 12 * i;
      if (c.bulletColumn) {
        // The first column holds the bullet text and the second holds an item.
        script.Text(72, baseline, "\xE2\x80\xA2");
        script.Text(300, baseline, "Item " + std::to_string(i));
      }
    }
    if (!c.bulletColumn) {
      // All of the left column is drawn before any of the right, on the same baselines.
      for (int i = 0; i < 3; ++i) script.Text(72, 100 + 12 * i, "Left column text " + std::to_string(i));
      for (int i = 0; i < 3; ++i) script.Text(300, 100 + 12 * i, "Right column text " + std::to_string(i));
    }
    script.Finish();
    EXPECT_TRUE(script.writer.CallsStartingWith("BeginTable").empty()) << c.why << "\n" << script.writer.Log();
  }
}

TEST(Tables, SpaceGroupsOfCellTexts) {
  struct Case {
    const char* text;
    int expected;
  };
  // Groups are runs of spaces between words: "a  b   c" has two however wide they are, and text of
  // spaces alone counts none.
  const Case cases[] = {{"", 0}, {"   ", 0}, {"word", 0}, {"two words", 1}, {"a  b   c", 2}, {"a b c d", 3}};
  for (const Case& c : cases) EXPECT_EQ(CountSpaceGroups(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Tables, EvenlySpacedRowsWithPaddingBandsStayOneTableUntilTheGapGrows) {
  // Cells 10 high on baselines 30 apart (a bordered table's padding between
  // them): the last row once fell out as loose text.
  struct Case {
    std::vector<double> baselines;
    size_t tableRows;
    const char* why;
  } cases[] = {
      {{100, 130, 160}, 3, "three rows, even gaps"},
      {{100, 130, 160, 190, 220, 250}, 6, "six rows, even gaps"},
      {{100, 130, 160, 220}, 3, "a gap 30 points wider ends the table"},
  };
  for (const Case& c : cases) {
    PageScript script;
    for (size_t i = 0; i < c.baselines.size(); ++i) {
      // Only the first row's label differs.
      script.Text(72, c.baselines[i], i == 0 ? "Village" : "Amberly");
      script.Text(220, c.baselines[i], std::to_string(i + 2));
      script.Text(380, c.baselines[i], std::to_string(i + 1));
    }
    script.Finish();
    EXPECT_EQ(script.writer.CallsStartingWith("AddRow").size(), c.tableRows) << c.why << script.writer.Log();
  }
}

TEST(Tables, RowRectanglesKeepVerticalOrder) {
  std::vector<TovFormatterRect> rows;
  bool added = false;
  // Returns the row's index and sets added when a new row was made.
  EXPECT_EQ(InsertRowRect(rows, {0, 100, 50, 110}, added), 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(InsertRowRect(rows, {0, 130, 50, 140}, added), 1);
  // Top 101 lies within 3 of the row at 100, so it joins that row.
  EXPECT_EQ(InsertRowRect(rows, {60, 101, 90, 111}, added), 0) << "same band, 3 points of tolerance";
  EXPECT_FALSE(added);
  // Top 114 falls between 110 and 130, so it is inserted at 1 and pushes the row at 130 to index
  // 2.
  EXPECT_EQ(InsertRowRect(rows, {60, 114, 90, 124}, added), 1) << "between two rows: inserted before the lower";
  EXPECT_TRUE(added);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].Top, 130);
}

TEST(Tables, ARowInsertedBetweenOthersKeepsEveryBaselineAndCell) {
  // The second column has a line between the first column's rows: the row
  // list grows in the middle, and the lines placed before move down with it.
  PageScript script;
  script.Text(72, 100, "Alpha");
  script.Text(300, 100, "1");
  script.Text(72, 130, "Beta");
  script.Text(300, 130, "2");
  // Drawn last and between the first column's rows, so the row list grows in the middle.
  script.Text(300, 115, "1a");
  script.Finish();
  std::vector<std::string> calls = TableCalls(script.writer);
  std::vector<std::string> rows;
  std::vector<std::string> texts;
  for (const std::string& call : calls) {
    if (call.rfind("AddRow", 0) == 0) rows.push_back(call);
    if (call.rfind("WriteText", 0) == 0) texts.push_back(call.substr(10));
  }
  // Baselines 100, 115 and 130; the last row is its box (10) plus 5.
  EXPECT_THAT(rows, ElementsAre("AddRow 15", "AddRow 15", "AddRow 15")) << script.writer.Log();
  // Texts come out row by row, with 1a in its own middle row.
  EXPECT_THAT(texts, ElementsAre("\"Alpha\"", "\"1\"", "\"1a\"", "\"Beta\"", "\"2\"")) << script.writer.Log();
}

}  // namespace

namespace {

// Measures nothing for one font, as for a font the system cannot find.
class PartlyBlindMeasurer : public TTextMeasurer {
 public:
  // The Unmeasurable font gets zero width and height 10; any other font is measured at half an em
  // per letter.
  TTextSize TextExtent(std::string_view text, const TFont& font) override {
    if (font.Name == "Unmeasurable") return {0, 10};
    return fixed_.TextExtent(text, font);
  }

 private:
  TFixedWidthMeasurer fixed_{0.5};
};

// A table of one cell and one row 20 high, at 72 points from the page's
// left margin (72) and 90 from its top, whose lines a test adds.
struct OneCellTable {
  // Places the table and adds its single row, 20 high.
  OneCellTable() {
    table->X = 72;
    table->Y = 90;
    table->AddTableRow(20);
  }
  // A line on baseline 100 whose runs a test adds.
  TovFormatterTextLine& AddLine(double x) {
    TovFormatterTextLine* line = page.Make<TovFormatterTextLine>();
    line->X = x;
    line->Y = 100;
    line->SetHeight(10);
    // Puts the line into cell 0.
    table->AddCellLine(0, line);
    return *line;
  }
  void AddRun(TovFormatterTextLine& line, double x, double width, const char16_t* text, const TFont& font) {
    TovFormatterText* run = page.Make<TovFormatterText>();
    run->X = x;
    run->Y = line.Y;
    run->Text = text;
    run->Width = width;
    run->Font = font;
    line.AddRun(run);
    // The line's right edge follows the run just added.
    line.SetRight(x + width);
  }
  std::vector<std::string> Emit() {
    // Format runs before Emit, which writes through the recording writer.
    table->Format();
    table->Emit(writer);
    return TableCalls(writer);
  }

  struct MarginedWriter : orvtest::RecordingWriter {
    // A left margin of 72 puts the table's X of 72 at the margin.
    MarginedWriter() { GetPageSettings().SetLeftMargin(72); }
  };
  // Members are built in declaration order, so the writer and context exist before the page that
  // takes them, and the page exists before the table it makes.
  MarginedWriter writer;
  TovFormatterContext context;
  TovFormatterPage page{context, &writer};
  TovFormatterTable* table = page.Make<TovFormatterTable>(1);
};

TEST(TableEmit, ACellLineBesideAnotherIsPaddedWithSpacesItsFontCanMeasure) {
  struct Case {
    const char* font;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"Arial", "WriteText \"    Right\"", "an 18-point gap is about four 5-point spaces"},
      {"Unmeasurable", "WriteText \"Right\"", "a space of no width gives no padding"},
  };
  // At 72 pixels per inch a point and a pixel are equal.
  orvtest::ScreenGuard screen(72);
  auto saved = SetTextMeasurer(std::make_shared<PartlyBlindMeasurer>());
  for (const Case& c : cases) {
    OneCellTable cell;
    // "Left" spans 72 to 92 and "Right" starts at 110, leaving an 18-point gap that the font's
    // space width turns into padding.
    for (auto [x, text] : {std::pair{72.0, u"Left"}, std::pair{110.0, u"Right"}})
      cell.AddRun(cell.AddLine(x), x, 20, text, PageScript::Font(c.font));
    EXPECT_THAT(cell.Emit(), ElementsAre("BeginTable 1 0 90", "AddRow 20", "SetCellRight 0 1",
                                         "BeginCellParagraph 0 valign=0 left=0", "WriteText \"Left\"", c.expected,
                                         "EndTable"))
        << c.why << "\n" << cell.writer.Log();
  }
  // Restores the measurer for the tests that follow.
  SetTextMeasurer(saved);
}

// Two runs of one cell line: "No" from 72 to 85.3 and "11:55" after it,
// as over-wide advances or a tab stop set it.
TEST(TableEmit, RunsOfACellLineStandApartByAWordGapWhateverTheStandInMeasures) {
  struct Case {
    double secondX;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {81, "WriteText \" 11:55\"", "started left of the label's end by 0.43 em"},
      {88, "WriteText \" 11:55\"", "a quarter em after it"},
      {85.6, "WriteText \"11:55\"", "touching it"},
  };
  // A wide and a narrow space; each case expects the same text for both, so the gap must not
  // depend on the space width.
  const double spaceRatios[] = {0.55, 0.2};
  orvtest::ScreenGuard screen(72);
  for (double spaceRatio : spaceRatios) {
    auto saved = SetTextMeasurer(std::make_shared<orvtest::SpaceMeasurer>(spaceRatio));
    for (const Case& c : cases) {
      OneCellTable cell;
      TovFormatterTextLine& line = cell.AddLine(72);
      cell.AddRun(line, 72, 13.3, u"No", PageScript::Font());
      // Starting at 81 overlaps "No" by 4.3, at 88 it leaves a gap of 2.7, and at 85.6 only 0.3.
      // The first two get one space and the last gets none.
      cell.AddRun(line, c.secondX, 25, u"11:55", PageScript::Font());
      EXPECT_THAT(cell.Emit(), ElementsAre("BeginTable 1 0 90", "AddRow 20", "SetCellRight 0 1",
                                           "BeginCellParagraph 0 valign=0 left=0", "WriteText \"No\"", c.expected,
                                           "EndTable"))
          << c.why << ", a space of " << spaceRatio << " em\n" << cell.writer.Log();
    }
    // Restored before the next space width is installed.
    SetTextMeasurer(saved);
  }
}

}  // namespace
