#include "ovTableGrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PageScript.h"

namespace {

using namespace orv;
using orvtest::PageScript;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;

// Cells of three columns at 72, 101 and 135 on baselines 30 apart (a
// bordered table's padding). Characters are 5 points wide: the body's cells
// stand more than two "W" apart, so each is a line of its own, while the
// bold header's stand 9 apart and arrive joined into one line.
void BodyRows(PageScript& script, double first) {
  const char* rows[][3] = {{"Ann", "12", "Oslo"}, {"Bob", "7", "Rome"}, {"Cid", "30", "Bern"}};
  const double columns[] = {72, 101, 135};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) script.Text(columns[k], first + 30 * r, rows[r][k]);
}

std::vector<std::string> Texts(const orvtest::RecordingWriter& writer) {
  std::vector<std::string> texts;
  for (const std::string& call : writer.CallsStartingWith("WriteText")) texts.push_back(call);
  return texts;
}

TEST(ColumnGutters, ARowJoinedAcrossTheGuttersOfTheRowsBelowIsCutIntoCells) {
  PageScript script;
  const TFont bold = PageScript::Font("Arial", 10, fsBold);
  script.Text(72, 100, "Name", bold);
  script.Text(101, 100, "Count", bold, {.continuesOperator = true});
  script.Text(135, 100, "Place", bold, {.continuesOperator = true});
  BodyRows(script, 130);
  script.Finish();
  EXPECT_EQ(script.writer.CallsStartingWith("BeginTable").size(), 1u) << script.writer.Log();
  EXPECT_EQ(script.writer.CallsStartingWith("AddRow").size(), 4u) << script.writer.Log();
  for (const char* cell : {"Name", "Count", "Place", "Ann", "12", "Oslo"})
    EXPECT_THAT(Texts(script.writer), Contains("WriteText \"" + std::string(cell) + "\"")) << script.writer.Log();
}

TEST(ColumnGutters, ProseNextToATableIsNeverCut) {
  struct Case {
    const char* why;
    double baseline;
    const char* text;
  } cases[] = {
      // Its word gaps are too narrow to keep the gutters clear.
      {"a sentence over the table", 100, "A short line of prose over the table rows."},
      {"a sentence under the table", 220, "A short line of prose under the table rows."},
      // Wide gaps in line with the gutters, but far below the rows.
      {"a line apart from the table", 300, "Ann  12   Oslo"},
  };
  for (const Case& c : cases) {
    PageScript script;
    BodyRows(script, 130);
    script.Text(72, c.baseline, c.text);
    script.Finish();
    EXPECT_EQ(script.writer.CallsStartingWith("AddRow").size(), 3u) << c.why << script.writer.Log();
    EXPECT_THAT(Texts(script.writer), Contains("WriteText \"" + std::string(c.text) + "\"")) << c.why
                                                                                               << script.writer.Log();
  }
}

TEST(ColumnGutters, LinesSideBySideWithoutSharedGuttersStayWhole) {
  // Two columns of lines: each line already stands apart, and no clear
  // stretch runs through all the rows inside a column. Lines of a few words
  // are table-like and make one row, a column a cell; running text stays
  // in text columns.
  struct Case {
    const char* why;
    std::vector<std::string> left, right;
    size_t tables, rows, newColumns;
  } cases[] = {
      {"short lines",
       {"Tides turn twice", "a day along the", "whole of the bar"},
       {"and the pilots", "watch them from", "the harbour wall"},
       1,
       1,
       0},
      {"running text",
       {"Tides turn twice a day", "along the whole of the", "bar, and the pilots on"},
       {"watch from the harbour", "wall as the ebb runs out", "past the point at dusk"},
       0,
       0,
       1},
  };
  for (const Case& c : cases) {
    PageScript script;
    for (size_t i = 0; i < c.left.size(); ++i) script.Text(72, 100 + 12.0 * i, c.left[i].c_str());
    for (size_t i = 0; i < c.right.size(); ++i) script.Text(300, 100 + 12.0 * i, c.right[i].c_str());
    script.Finish();
    EXPECT_EQ(script.writer.CallsStartingWith("BeginTable").size(), c.tables) << c.why << script.writer.Log();
    EXPECT_EQ(script.writer.CallsStartingWith("AddRow").size(), c.rows) << c.why << script.writer.Log();
    EXPECT_EQ(script.writer.CallsStartingWith("NewColumn").size(), c.newColumns) << c.why << script.writer.Log();
    // Each line whole, starting its paragraph or continuing the one above.
    for (const auto* column : {&c.left, &c.right})
      for (const std::string& line : *column)
        EXPECT_THAT(Texts(script.writer),
                    Contains(AnyOf("WriteText \"" + line + "\"", "WriteText \" " + line + "\"")))
            << c.why << script.writer.Log();
  }
}

TEST(ColumnGutters, WordsThatOnlyOneRowHasBetweenGuttersStayInItsCell) {
  // A contents list: the longest title's word gaps lie where no other row
  // has text, but they part no column.
  PageScript script;
  const char* titles[] = {"Sources", "Abbreviations", "Further  definitions  and  theorems", "Symbols"};
  for (int i = 0; i < 4; ++i) {
    script.Text(72, 100 + 24 * i, titles[i]);
    script.Text(400, 100 + 24 * i, std::to_string(105 + i));
  }
  script.Finish();
  for (const char* title : titles)
    EXPECT_THAT(Texts(script.writer), Contains("WriteText \"" + std::string(title) + "\"")) << script.writer.Log();
  EXPECT_THAT(Texts(script.writer), Contains("WriteText \"107\"")) << script.writer.Log();
}

}  // namespace
