/*
 * Checks the RTF header writer, which collects font, colour, list and paragraph-style tables and
 * writes them as the opening groups of a document. Each Add method returns an index into its
 * table, and an equal entry reuses its earlier index. List definitions are shared where numbering
 * stays continuous, and list and style ids come from the injected random source. WriteTo leaves
 * the document group open, so the fixture closes it before the structure check.
 */
#include "ovRTFHeader.h"

#include <gtest/gtest.h>

#include "FixedRandom.h"
#include "RtfStructureCheck.h"

namespace orv {
namespace {

// The fixed random source seeded with 7 makes the generated ids predictable: the tests expect 7 as
// the first list id, the level template id and the style rsid.
class RTFHeaderTest : public ::testing::Test {
 protected:
  std::shared_ptr<TovStyleManager> styles_ = TovStyleManager::Acquire();
  orvtest::FixedRandom random_{7};
  TovRTFHeader header_{*styles_, random_};

  static TFont Font(const char* name, uint8_t charset) {
    TFont font;
    font.Name = name;
    font.Charset = charset;
    return font;
  }
  // WriteTo leaves the outer {\rtf1 group open, and the closing brace added here makes a complete
  // document for the structure check.
  std::string Document() { return header_.WriteTo() + "}"; }
};

TEST_F(RTFHeaderTest, PlainHeaderHasThreeGroups) {
  header_.AddFont(Font("Times New Roman", 0));
  // The colour table begins with an empty entry (the ";" right after \colortbl), so the first real
  // colour gets index 1.
  EXPECT_EQ(header_.AddColor(clBlack), 1);
  // With the default code page, a font of charset 0 still writes \fcharset0; the header groups are
  // separated by blank CRLF lines.
  EXPECT_EQ(header_.WriteTo(),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab0\r\n\r\n{\\fonttbl{\\f0\\fcharset0 Times New Roman;}}\r\n\r\n"
            "{\\colortbl;\\red0\\green0\\blue0;}\r\n");
  EXPECT_RTF_SOUND(Document());
}

TEST_F(RTFHeaderTest, ColoursShareEntriesAndResolveRedLowByte) {
  EXPECT_EQ(header_.AddColor(clRed), 1);
  // Red sits in the low byte: 0x00336699 is written as red 153 (0x99), green 102 (0x66), blue 51
  // (0x33).
  EXPECT_EQ(header_.AddColor(0x00336699), 2);
  EXPECT_EQ(header_.AddColor(clRed), 1);
  // The system colour is stored by its resolved value, here written as red 0, green 0, blue 0.
  EXPECT_EQ(header_.AddColor(clWindowText), 3) << "system colours resolve to RGB";
  std::string text = header_.WriteTo();
  EXPECT_NE(text.find("{\\colortbl;\\red255\\green0\\blue0;\\red153\\green102\\blue51;\\red0\\green0\\blue0;}"),
            std::string::npos)
      << text;
}

TEST_F(RTFHeaderTest, FontEntriesByNameAndCharset) {
  EXPECT_EQ(header_.AddFont(Font("Arial", 1)), 0);
  EXPECT_EQ(header_.AddFont(Font("Arial", 0)), 1) << "another character set is another entry";
  EXPECT_EQ(header_.AddFont(Font("arial", 1)), 2) << "names compare case-sensitively";
  EXPECT_EQ(header_.AddFont(Font("Arial", 1)), 0);
  // Charset 1 writes no \fcharset word at all, while charset 0 writes \fcharset0.
  EXPECT_NE(header_.WriteTo().find("{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset0 Arial;}{\\f2 arial;}}"), std::string::npos);
}

TEST_F(RTFHeaderTest, OtherCodePagesWriteTheirCharsetForEveryFont) {
  struct Case {
    int codePage;
    const char* expected;
  } cases[] = {{1251, "{\\f0\\fcharset204 Arial;}"}, {932, "{\\f0\\fcharset128 Arial;}"}, {437, "{\\f0\\fcharset0 Arial;}"}};
  header_.AddFont(Font("Arial", 0));
  for (const Case& c : cases) {
    // The code page can change between writes; each WriteTo uses the latest one, both in \ansicpg
    // and in the charset given to every font: 1251 gives 204, 932 gives 128, 437 gives 0.
    header_.SetCodePage(c.codePage);
    std::string text = header_.WriteTo();
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.codePage << ": " << text;
    EXPECT_NE(text.find("\\ansicpg" + std::to_string(c.codePage)), std::string::npos);
  }
}

TEST_F(RTFHeaderTest, ListsGetNamesNineLevelsAndTheirOwnOverride) {
  // List indices count from 0, while the list names written as ls1, ls2 count from 1; an index
  // past the table gives nullptr.
  EXPECT_EQ(header_.AddNumberedList(0, 0, 0, 1), 0);
  TFont symbol = Font("Symbol", 2);
  EXPECT_EQ(header_.AddBulletedList(symbol, u'\u2022', 0, 0, 1), 1);
  EXPECT_EQ(header_.List(0)->Name(), "ls1");
  EXPECT_EQ(header_.List(1)->Name(), "ls2");
  EXPECT_EQ(header_.List(2), nullptr);
  std::string text = header_.WriteTo();
  size_t levels = 0;
  // Counts every "{\listlevel" group: nine levels for each of the two lists makes 18.
  for (size_t at = text.find("{\\listlevel"); at != std::string::npos; at = text.find("{\\listlevel", at + 1)) ++levels;
  EXPECT_EQ(levels, 18u);
  EXPECT_NE(text.find("\\'01\\u8226?;}{\\levelnumbers;}\\f0"), std::string::npos) << "bullet level text and font";
  EXPECT_NE(text.find("{\\leveltext\\leveltemplateid7\\'02\\'03.;}{\\levelnumbers\\'01;}"), std::string::npos);
  // Each list gets an override of its own with a zero override count.
  EXPECT_NE(text.find("\\listoverridecount0\\ls1}}"), std::string::npos);
  EXPECT_NE(text.find("\\listoverridecount0\\ls2}}"), std::string::npos);
  EXPECT_RTF_SOUND(Document());
}

TEST_F(RTFHeaderTest, ListIdsStayUniqueWhenTheGeneratorRepeats) {
  // Lists that differ in their first number keep definitions of their own.
  header_.AddNumberedList(0, 0, 0, 1);
  // No items are counted between these calls, so a list starting at 5 cannot continue one whose
  // next number is still 4, and each list keeps its own definition and a distinct id even if the
  // generator repeats a value.
  header_.AddNumberedList(4, 0, 0, 1);
  header_.AddNumberedList(4, 0, 0, 5);
  EXPECT_EQ(header_.List(0)->ListId(), 7);
  EXPECT_NE(header_.List(1)->ListId(), header_.List(0)->ListId());
  EXPECT_NE(header_.List(2)->ListId(), header_.List(1)->ListId());
  EXPECT_RTF_SOUND(Document());
}

// A reader's cost grows with the square of the list definitions: a new list
// goes on in an earlier one of its kind wherever every number stays as the
// page shows it.
TEST_F(RTFHeaderTest, ListsOfOneKindShareADefinitionWhereTheNumbersStayRight) {
  TFont symbol = Font("Symbol", 2);
  TFont wingdings = Font("Wingdings", 2);
  struct Step {
    const char* what;   // "n" numbered, "b" bullet
    uint8_t format;     // number format, or 0 for a bullet
    char16_t bullet;
    const TFont* font;
    int start;
    int items;          // paragraphs written in the list
    int expected;       // list index handed out
    const char* why;
  };
  // Trace of the numbers: list 0 shows 1–3, so a list starting at 4 continues it; a restart at 1
  // needs a new index 2. After two more items list 0 has shown five numbers, so start 6 returns 0,
  // and list 2, having shown 1, takes the list starting at 2.
  const Step steps[] = {
      {"n", 0, 0, nullptr, 1, 3, 0, "first numbered list"},
      {"b", 0, u'\u2022', &symbol, 0, 2, 1, "first bullet list"},
      {"n", 0, 0, nullptr, 4, 2, 0, "goes on at 4 after three items"},
      {"n", 0, 0, nullptr, 1, 1, 2, "starts again at 1: a definition of its own"},
      {"b", 0, u'\u2022', &symbol, 0, 1, 1, "the same bullet shares"},
      {"b", 0, u'-', &symbol, 0, 1, 3, "another bullet does not"},
      {"b", 0, u'\u2022', &wingdings, 0, 1, 4, "nor the same bullet in another font"},
      {"n", 4, 0, nullptr, 6, 1, 5, "another format does not"},
      {"n", 0, 0, nullptr, 2, 1, 2, "goes on in the list that restarted"},
      {"n", 0, 0, nullptr, 6, 1, 0, "goes on in the first list again"},
  };
  for (const Step& step : steps) {
    // Numbered and bulleted lists take different argument lists, so each step calls the matching
    // method.
    int index = step.what[0] == 'n' ? header_.AddNumberedList(step.format, 0, 0, step.start)
                                    : header_.AddBulletedList(*step.font, step.bullet, 0, 1, step.start);
    EXPECT_EQ(index, step.expected) << step.why;
    // CountListItem moves on the next number a list would show, which is what decides whether a
    // later list can share its definition.
    for (int item = 0; item < step.items; ++item) header_.CountListItem(index);
  }
  // The ten steps hand out six definitions, indices 0 to 5.
  EXPECT_EQ(header_.ListCount(), 6);
  EXPECT_RTF_SOUND(Document());
}

TEST_F(RTFHeaderTest, StylesRegisterFontAndColourAndWriteTheirFormat) {
  TFont font = Font("Courier New", 1);
  font.Size = 11;
  font.Style = fsBold;
  EXPECT_EQ(header_.AddParagraphStyle(font, clBlue, "Code"), 0);
  // The same font and name with another colour returns the same style index 0.
  EXPECT_EQ(header_.AddParagraphStyle(font, clRed, "Code"), 0);
  std::string text = header_.WriteTo();
  // The first paragraph style is written with style code \s11, left aligned.
  EXPECT_NE(text.find("{\\stylesheet{\\s11 \\ql "), std::string::npos) << text;
  // Size 11 becomes \fs22 in half-points; \f0 and \cf1 are the font and the first colour the style
  // registered in the header tables.
  EXPECT_NE(text.find("\\f0\\cf1\\fs22 \\b\\i0\\lang1033"), std::string::npos) << text;
  EXPECT_NE(text.find("\\styrsid7Code;}}"), std::string::npos);
  EXPECT_RTF_SOUND(Document());
}

TEST_F(RTFHeaderTest, StylesAddedThroughAnotherWriterStillFindTheirTables) {
  TFont font = Font("Liberation Serif", 1);
  // The style goes straight into the shared style manager, yet the header still lists its font
  // when it writes.
  styles_->AddStyle(font, clGreen, kStyleKindCustom, "Foreign");
  std::string text = Document();
  EXPECT_NE(text.find("{\\f0 Liberation Serif;}"), std::string::npos) << text;
  EXPECT_RTF_SOUND(text);
}

}  // namespace
}  // namespace orv
