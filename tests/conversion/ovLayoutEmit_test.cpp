/*
 * Checks the layout emission stage: blank filler paragraphs built from a height, list detection
 * for numbered, lettered and bulleted paragraphs, the element handler's answers, exact paragraph
 * formatting, and the flowing of lines into one paragraph with hyphen repair. Most tests feed text
 * through PageScript, call Finish to run the end of the document, and read back the recording
 * writer's call log or its collected paragraphs. AddBlankParagraphs is instead called directly on
 * a bare page built from a fresh context.
 */
#include "ovLayoutEmit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PageScript.h"

namespace {

using namespace orv;
using orvtest::PageScript;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

TEST(BlankParagraphs, LineSpacingsAddUpToTheHeight) {
  struct Case {
    double height;
    std::vector<double> expected;
    const char* why;
  };
  // A height splits into whole 10-point lines plus a remainder paragraph. For example, 24 gives
  // two lines of 10 and one of 4, and 30 gives three lines with nothing left over; zero and
  // negative heights give no paragraph at all.
  const Case cases[] = {
      {24, {10, 10, 4}, "two full lines and the rest"},
      {6, {6}, "less than a line"},
      {30, {10, 10, 10}, "whole lines only: an odd multiple of 10 loses no line"},
      {10, {10}, "exactly one line"},
      {-8, {}, "a negative distance fills nothing"},
      {25, {10, 10, 5}, "24.5 rounds to even, 2; 25 leaves 5"},
      {0, {}, "nothing to fill"},
  };
  for (const Case& c : cases) {
    TovFormatterContext context;
    TovFormatterPage page(context, nullptr);
    std::vector<TovFormatterParagraph*> list;
    AddBlankParagraphs(list, page, c.height);
    std::vector<double> spacings;
    for (const TovFormatterParagraph* paragraph : list) {
      spacings.push_back(paragraph->LineSpacing);
      ASSERT_EQ(paragraph->LineCount(), 1);
      EXPECT_EQ(paragraph->Lines[0]->Runs.at(0)->Text, u" ");
      EXPECT_EQ(paragraph->Lines[0]->Runs[0]->Font.Name, "Times New Roman");
    }
    EXPECT_EQ(spacings, c.expected) << c.why;
  }
}

// Lines 14 points apart: each list item is its own paragraph with 2 points
// of space before it, so no blank filler comes between the items.
void ListItems(PageScript& script, double& baseline, std::initializer_list<const char*> items) {
  for (const char* item : items) {
    script.Text(72, baseline, item);
    // The baseline is passed by reference, so the caller continues 14 points below the last item.
    baseline += 14;
  }
}

TEST(ColumnEmit, NumberedLetteredAndBulletedParagraphsOpenTheirLists) {
  PageScript script;
  double baseline = 100;
  ListItems(script, baseline, {"1. First point here", "2. Second point here", "3. Third point here"});
  ListItems(script, baseline, {"a) alpha item", "b) beta item"});
  // The bullet is drawn in Symbol at x 72 and its text at x 85. The bulleted list is expected to
  // carry the Symbol font and the bullet itself, and the item text is written with a tab of 15.
  script.Text(72, baseline, "\xE2\x80\xA2", PageScript::Font("Symbol"));
  script.Text(85, baseline, "A bullet item");
  script.Finish();
  std::vector<std::string> lists;
  // Only calls containing "List" are kept, so the expectation shows the order of list openings and
  // EndList calls by themselves.
  for (const std::string& call : script.writer.Calls())
    if (call.find("List") != std::string::npos) lists.push_back(call);
  EXPECT_THAT(lists, ElementsAre("AddNumberedList 0 0 0 1", "EndList", "AddNumberedList 4 0 0 1", "EndList",
                                 "AddBulletedList Symbol \"\xE2\x80\xA2\" 0 1 0", "EndList"))
      << script.writer.Log();
  // The markers are taken off the text; the list writes them.
  EXPECT_THAT(script.writer.Paragraphs(), ElementsAre(" First point here", " Second point here", " Third point here",
                                                      "alpha item", "beta item", "A bullet item"));
  EXPECT_THAT(script.writer.CallsStartingWith("WriteText \"A bullet"), ElementsAre("WriteText \"A bullet item\" tab=15"));
}

TEST(ColumnEmit, ANumberedListResumesAfterABlankGap) {
  PageScript script;
  script.Text(72, 100, "1. First point here");
  script.Text(72, 140, "2. Second point here");  // 29 points of gap: three blank lines
  script.Finish();
  std::vector<std::string> lists;
  for (const std::string& call : script.writer.Calls())
    if (call.find("List") != std::string::npos) lists.push_back(call);
  // The second item picks up the first list through SetCurrentList instead of opening a new
  // numbered list.
  EXPECT_THAT(lists, ElementsAre("AddNumberedList 0 0 0 1", "EndList", "SetCurrentList 0", "EndList"))
      << script.writer.Log();
}

TEST(ElementEvents, AnswersDecideWhatIsWritten) {
  struct Case {
    TovElementType type;
    TovAction action;
    std::vector<std::string> paragraphs;
    size_t pictures;
    const char* why;
  };
  const Case cases[] = {
      {TovElementType::etParagraph, TovAction::acRetain, {"Some text"}, 1, "everything written"},
      {TovElementType::etParagraph, TovAction::acDelete, {}, 1, "a deleted paragraph leaves nothing"},
      // The paragraph's rectangle is 12 points tall (10 + 2): one blank line of 10 and one of 2.
      {TovElementType::etParagraph, TovAction::acLeaveSpace, {" ", " "}, 1, "blank lines of its height"},
      {TovElementType::etImage, TovAction::acLeaveSpace, {"Some text"}, 0, "a picture leaves no space"},
      {TovElementType::etImage, TovAction::acDelete, {"Some text"}, 0, "a deleted picture"},
  };
  for (const Case& c : cases) {
    PageScript script;
    // The handler answers only for the element type under test, so the other element is written as
    // usual. A paragraph answered with leave-space becomes blank lines, but a picture answered the
    // same way leaves none.
    script.formatter.SetOnElementDetected([&](TovFormatterElement*, TovFormatterElement* element, TovAction& action) {
      if (element->ElementType == c.type) action = c.action;
    });
    script.Text(72, 100, "Some text");
    script.Picture(300, 300, 400, 400);
    script.Finish();
    EXPECT_EQ(script.writer.Paragraphs(), c.paragraphs) << c.why;
    EXPECT_EQ(script.writer.CallsStartingWith("StretchDrawImage").size(), c.pictures) << c.why;
  }
}

TEST(ParagraphEmit, FormattingIsExactAndLinesFlowWithASpace) {
  PageScript script;
  script.Text(72, 100, "Flowing text ends here");
  script.Text(72, 112, "and goes on.");
  script.Finish();
  std::vector<std::string> begins = script.writer.CallsStartingWith("BeginParagraph");
  ASSERT_EQ(begins.size(), 1u);
  // Right indent: column right 564 less paragraph right 182, less half a space.
  EXPECT_EQ(begins[0], "BeginParagraph align=3 left=0 right=379.5 before=0 spacing=12");
  EXPECT_THAT(script.writer.CallsStartingWith("WriteText"),
              ElementsAre("WriteText \"Flowing text ends here\"", "WriteText \" and goes on.\""));
}

TEST(ParagraphEmit, StyledRunsInALineFlowWithoutTabsAndKeepTheirWordGaps) {
  // "brought steady growth in": the bold words were once written at tab
  // stops, holes in a justified line; a gap set without a space character
  // (a typesetter's word gap) becomes one.
  PageScript script;
  // Text returns the x where the string ends. Each following string starts 3 points later, a gap
  // with no space character, which must become a trailing space on the preceding run.
  double x = script.Text(72, 100, "brought");
  x = script.Text(x + 3, 100, "steady growth", PageScript::Font("Arial", 10, fsBold));
  script.Text(x + 3, 100, "in traffic");
  script.Finish();
  EXPECT_THAT(script.writer.CallsStartingWith("WriteText"),
              ElementsAre("WriteText \"brought \"", "WriteText \"steady growth \"", "WriteText \"in traffic\""))
      << script.writer.Log();
  EXPECT_THAT(script.writer.Paragraphs(), ElementsAre("brought steady growth in traffic"));
}

TEST(ParagraphEmit, AWordHyphenatedAtALineEndIsWholeAgain) {
  struct Case {
    const char* first;
    const char* second;
    const char* expected;
    const char* why;
  };
  const Case cases[] = {
      {"Flowing text is hyphen-", "ated and goes on.", "Flowing text is hyphenated and goes on.", "hyphen and break go"},
      {"Flowing text of the well-", "Known and so on.", "Flowing text of the well- Known and so on.",
       "a capital after the hyphen: a compound, kept"},
      {"Flowing text ends at 1990-", "and goes on here", "Flowing text ends at 1990- and goes on here",
       "a number before the hyphen: a range, kept"},
      {"Flowing text with a dash -", "and goes on here", "Flowing text with a dash - and goes on here",
       "a hyphen after a space is a dash"},
  };
  // The two lines lie 12 points apart and flow into one paragraph. Only in the first case are the
  // hyphen and the break dropped; a capital after the hyphen, a digit before it, or a space before
  // it keeps the hyphen and joins the lines with a space.
  for (const Case& c : cases) {
    PageScript script;
    script.Text(72, 100, c.first);
    script.Text(72, 112, c.second);
    script.Finish();
    EXPECT_THAT(script.writer.Paragraphs(), ElementsAre(c.expected)) << c.why << "\n" << script.writer.Log();
  }
}

}  // namespace
