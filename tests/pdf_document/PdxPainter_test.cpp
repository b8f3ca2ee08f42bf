/*
 * Tests the painter's state text and the font setup. The painter checks cover the Tf selector that
 * SetFont builds, the line feed GetText always closes with, and Reset restoring defaults while
 * calling OnChange once unless ChangeSuppressed is set. The font checks build standard and
 * difference-encoded fonts and read back their width arrays, metrics, dictionary and
 * Unicode-to-code map.
 */
#include <gtest/gtest.h>

#include "PdxFont.h"
#include "PdxPainter.h"
#include "PdxStructure.h"

namespace orv::pdx {
namespace {

// A size at or below zero is written as 1 in the selector, and every SetFont raises the Font flag.
TEST(PdxPainter, FontSelectorUsesSizeOneForSizesNotAboveZero) {
  TPDFStructure structure;
  TPDFFont font(&structure, "F1");
  TPDFPainter painter(nullptr);
  struct Row {
    double size;
    const char* selector;
  };
  for (const Row& row : {Row{12, "/F1 12 Tf"}, Row{0, "/F1 1 Tf"}, Row{-3, "/F1 1 Tf"}, Row{9.5, "/F1 9.5 Tf"}}) {
    painter.SetFont(&font, row.size);
    EXPECT_EQ(painter.FontSelector, row.selector) << row.size;
    EXPECT_TRUE(painter.Flag(TPainterFlag::Font));
  }
}

TEST(PdxPainter, TextEndsWithALineFeed) {
  TPDFPainter painter(nullptr);
  EXPECT_EQ(painter.GetText(), "\n") << "an empty painter";
  painter.SetText("0 0 m");
  EXPECT_EQ(painter.GetText(), "0 0 m \n") << "set text gets a closing blank";
  // Once WriteText with '\n' leaves the text ending in a line feed, GetText adds none of its own.
  painter.WriteText("S", '\n');
  EXPECT_EQ(painter.GetText(), "0 0 m S\n") << "no second line feed";
  // An empty write with a NUL separator leaves the text as it was.
  painter.WriteText("", '\0');
  EXPECT_EQ(painter.GetText(), "0 0 m S\n");
}

TEST(PdxPainter, ResetRestoresTheDefaultStateAndNotifies) {
  TPDFPainter painter(nullptr);
  int changes = 0;
  // Counting calls lets Reset's notice be told apart from the suppressed one below.
  painter.OnChange = [&](TPDFPainter&) { ++changes; };
  painter.FillColorText = "1 0 0 rg";
  painter.WriteText("q", ' ');
  painter.Reset();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(painter.FillColorText, "0 0 0 rg");
  EXPECT_EQ(painter.SpacingText, "0 Tw 0 Tc");
  EXPECT_EQ(painter.GetText(), "\n");
  painter.ChangeSuppressed = true;
  painter.NotifyChange();
  EXPECT_EQ(changes, 1) << "suppressed";
}

TEST(PdxFont, HelveticaHasWinAnsiWidthsFrom24To255) {
  TPDFStructure structure;
  TPDFFont font(&structure, "F1");
  font.SetupStandardFont("Helvetica", 5);
  EXPECT_EQ(font.FirstChar, 24);
  EXPECT_EQ(font.LastChar, 255);
  // 232 entries cover codes 24 to 255 inclusive (255 - 24 + 1), and code c sits at index c - 24;
  // for example, code 65 is at index 41.
  ASSERT_EQ(font.Widths.size(), 232u);
  const auto width = [&](int code) { return font.Widths[static_cast<size_t>(code - 24)]; };
  struct Row {
    int code, width;
    const char* why;
  };
  for (const Row& row : {Row{32, 278, "space"}, Row{160, 278, "no-break space is looked up as the space"},
                         Row{24, 0, "no glyph"}, Row{31, 0, "no glyph"}, Row{65, 667, "A"}, Row{128, 556, "Euro"}})
    EXPECT_EQ(width(row.code), row.width) << row.why;
  EXPECT_EQ(font.Ascent, 718);
  EXPECT_EQ(font.Descent, -207);
  EXPECT_EQ(font.BoxLeft, -166);
  EXPECT_EQ(font.BoxTop, 931);
  // The reverse map returns WinAnsi code 128 for U+20AC.
  EXPECT_EQ(font.UnicodeToCode->LookupCode(0, 0x20AC), 128) << "Euro in WinAnsi";
  EXPECT_EQ(font.Dictionary->ToText().find("/Encoding /WinAnsiEncoding") != std::string::npos, true);
  EXPECT_TRUE(font.SetUp);
}

TEST(PdxFont, SymbolAndDingbatsMapUnicodeToTheirCodes) {
  TPDFStructure structure;
  TPDFFont symbol(&structure, "F2");
  symbol.SetupStandardFont("Symbol", 13);
  EXPECT_EQ(symbol.FirstChar, 32);
  EXPECT_EQ(symbol.LastChar, 254);
  // Symbol spans codes 32 to 254, which is 223 entries, and its dictionary carries no /Encoding
  // entry.
  ASSERT_EQ(symbol.Widths.size(), 223u);
  EXPECT_EQ(symbol.UnicodeToCode->LookupCode(0, 0x0391), 0x41);
  EXPECT_EQ(symbol.UnicodeToCode->LookupCode(0, 0x2206), 0x44);
  EXPECT_EQ(symbol.UnicodeToCode->LookupCode(0, 0x20AC), 0xA0);
  EXPECT_EQ(symbol.Widths[0x41 - 32], 722);
  EXPECT_EQ(symbol.Dictionary->GetValue("Encoding"), nullptr);
  TPDFFont dingbats(&structure, "F3");
  dingbats.SetupStandardFont("ZapfDingbats", 14);
  EXPECT_EQ(dingbats.UnicodeToCode->LookupCode(0, 0x41), 0x41);
  EXPECT_EQ(dingbats.Ascent, 699);
  ASSERT_EQ(dingbats.Widths.size(), 223u);
  const struct {
    int code, width;
    const char* why;
  } widths[] = {
      {0x20, 278, "space"}, {0x21, 974, "a1"}, {0x41, 692, "a10"},
      {0xFE, 918, "a191, the last code"}, {0x7F, 0, "no glyph"}, {0xF0, 0, "no glyph"},
  };
  for (const auto& w : widths) EXPECT_EQ(dingbats.Widths[static_cast<size_t>(w.code - 32)], w.width) << w.why;
}

TEST(PdxFont, DifferencesReplaceTheEncodingsUnicode) {
  TPDFStructure structure;
  TPDFFont font(&structure, "F1");
  auto* differences = PdxCast<TPDFArray>(structure.StringToObject("[65 /Alpha /Beta 200 /eacute]"));
  ASSERT_NE(differences, nullptr);
  // The Differences array renames codes 65 and 66 to Greek capitals and code 200 to eacute. So the
  // map sends U+0391 and U+0392 to 65 and 66, and MacRoman's own glyph at 200 is no longer
  // reachable.
  font.SetupFromDictionary("MacRomanEncoding", differences);
  EXPECT_EQ(font.UnicodeToCode->LookupCode(0, 0x0391), 65);
  EXPECT_EQ(font.UnicodeToCode->LookupCode(0, 0x0392), 66);
  EXPECT_EQ(font.UnicodeToCode->LookupCode(0, 'C'), 67) << "MacRoman beyond the differences";
  EXPECT_EQ(font.UnicodeToCode->LookupCode(0, 0x00BB), 0) << "MacRoman's code 200 was replaced by é";
}

}  // namespace
}  // namespace orv::pdx
