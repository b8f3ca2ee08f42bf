/*
 * Checks the font tables: exact glyph-name lookups, the code-to-name arrays each built-in encoding
 * fills, reverse lookup from Unicode, Differences arrays laid over a name array, standard-font
 * widths and metrics, base-font alias rows, Symbol's Unicode names and the packed Heisei width
 * records. The last test regenerates the committed tables with the Python script and compares
 * their bytes, so any change to the tables has to come from the script.
 */
#include "PdxFontConstants.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PdxFlate.h"
#include "PdxStructure.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// Only exact names match. The uni0041 form, the empty name, a leading tilde and a name with extra
// letters ("Eurox") all give 0.
TEST(PdxFontConstants, GlyphListLooksUpExactNames) {
  const struct {
    const char* name;
    uint16_t expected;
  } cases[] = {
      {"Euro", 0x20AC}, {"minus", 0x2212}, {"dalethatafpatah", 0x05D3}, {"a1", 0},  {"uni0041", 0},
      {"A", 0x0041},    {"zukatakana", 0x30BA}, {"", 0}, {"~tilde", 0}, {"Eurox", 0}, {"Aacute", 0x00C1},
  };
  for (const auto& c : cases) EXPECT_EQ(GlyphNameToUnicode(c.name), c.expected) << c.name;
}

// The same array is passed to each call, so the checks after a call read what that encoding wrote.
// WinAnsi and MacRoman leave unnamed codes as .notdef, while Symbol leaves code 0 empty.
TEST(PdxFontConstants, WinAnsiNamesFillTheGaps) {
  TPdxGlyphNames names;
  GetEncodingGlyphNames(TPdxEncodingType::WinAnsi, names);
  EXPECT_EQ(names[32], "space");
  EXPECT_EQ(names[127], "bullet");
  EXPECT_EQ(names[128], "Euro");
  EXPECT_EQ(names[149], "bullet");
  EXPECT_EQ(names[160], "space");
  EXPECT_EQ(names[173], "hyphen");
  EXPECT_EQ(names[20], ".notdef");
  GetEncodingGlyphNames(TPdxEncodingType::MacRoman, names);
  EXPECT_EQ(names[202], "space");
  EXPECT_EQ(names[0x80], "Adieresis");
  EXPECT_EQ(names[1], ".notdef");
  GetEncodingGlyphNames(TPdxEncodingType::Standard, names);
  EXPECT_EQ(names[0x27], "quoteright");
  GetEncodingGlyphNames(TPdxEncodingType::PDFDoc, names);
  EXPECT_EQ(names[0xA0], "Euro");
  EXPECT_EQ(names[0x8A], "minus");
  GetEncodingGlyphNames(TPdxEncodingType::Symbol, names);
  EXPECT_EQ(names[0x41], "Alpha");
  EXPECT_EQ(names[0], "");
  GetEncodingGlyphNames(TPdxEncodingType::MacExpert, names);
  EXPECT_EQ(names[0x20], "space");
  EXPECT_EQ(names[0x61], "Asmall");
  EXPECT_EQ(names[0x79], "Ysmall") << "the whole MacExpertEncoding";
  EXPECT_EQ(names[0x21], "exclamsmall");
  EXPECT_EQ(names[0x31], "oneoldstyle");
  EXPECT_EQ(names[0x56], "ff");
  EXPECT_EQ(names[0x40], ".notdef") << "a code it leaves out";
}

TEST(PdxFontConstants, UnicodeToGlyphNamePrefersLatinThenSymbol) {
  EXPECT_EQ(UnicodeToGlyphName(0x2212), "minus") << "the Latin row holds U+002D";
  EXPECT_EQ(UnicodeToGlyphName(0x002D), "hyphen");
  EXPECT_EQ(UnicodeToGlyphName(0x0391), "Alpha");
  EXPECT_EQ(UnicodeToGlyphName(0x0041), "A");
  EXPECT_EQ(UnicodeToGlyphName(0x4E00), "");
  EXPECT_EQ(LatinGlyphNumber("A"), 1);
  EXPECT_EQ(LatinGlyphNumber("zero"), 229);
  EXPECT_EQ(LatinGlyphNumber("ff"), 0);
  EXPECT_EQ(LatinMacRomanCode(LatinGlyphNumber("Adieresis")), 0x80);
  EXPECT_EQ(LatinMacRomanCode(LatinGlyphNumber("Euro")), -1);
}

TEST(PdxFontConstants, DifferencesNameCodesInRange) {
  TPDFStructure structure;
  // Tracing the array: 65 starts the run, so /a lands at 65 and /b at 66. 300 lies above 255 and
  // -1 below 0, so /c and /d, which would follow them, are dropped. 66.6 restarts the run at 67
  // for /e, the string (x) is passed over, and /f takes 68.
  TPDFObject* array = structure.StringToObject("[ 65 /a /b 300 /c -1 /d 66.6 /e (x) /f ]");
  TPdxGlyphNames names;
  names.fill(".notdef");
  ApplyDifferences(names, *PdxCast<TPDFArray>(array));
  EXPECT_EQ(names[65], "a");
  EXPECT_EQ(names[66], "b");
  EXPECT_EQ(names[67], "e") << "66.6 rounds to 67";
  EXPECT_EQ(names[68], "f") << "the string is skipped";
  EXPECT_EQ(names[0], ".notdef") << "codes 300 and -1 are skipped, /c and /d with them";
}

TEST(PdxFontConstants, StandardWidthsAndMetrics) {
  TPdxGlyphNames names;
  GetEncodingGlyphNames(TPdxEncodingType::WinAnsi, names);
  // Code 100 gets a name the font's width table lacks, and codes 33 and 127 become .notdef. This
  // shows the two fallbacks checked below: the code's own WinAnsi glyph, else 750.
  names[100] = "ff";
  names[33] = ".notdef";
  names[127] = ".notdef";
  TPdxGlyphWidths widths{};
  GetStandardFontWidths(5, names, widths);
  EXPECT_EQ(widths[32], 278);
  EXPECT_EQ(widths[33], 278) << ".notdef: the code's own glyph, exclam";
  EXPECT_EQ(widths[127], 750) << ".notdef where the font's own encoding names nothing either";
  EXPECT_EQ(widths[65], 667);
  EXPECT_EQ(widths[128], 556);
  EXPECT_EQ(widths[100], 750);
  GetStandardFontWidths(9, names, widths);
  EXPECT_EQ(widths[97], 444);
  EXPECT_EQ(widths[128], 500);
  GetStandardFontWidths(2, names, widths);
  EXPECT_EQ(widths[65], 600);
  GetEncodingGlyphNames(TPdxEncodingType::Symbol, names);
  GetStandardFontWidths(kSymbolFontNumber, names, widths);
  EXPECT_EQ(widths[0x41], 722);
  EXPECT_EQ(widths[0], 750);
  widths[0] = 1;
  GetStandardFontWidths(14, names, widths);
  EXPECT_EQ(widths[0], 1) << "other numbers change nothing";
  EXPECT_EQ(kStandardMetrics[8].Ascent, 683);
  EXPECT_EQ(kStandardMetrics[8].Descent, -217);
}

TEST(PdxFontConstants, BaseFontNamesFindTheirAliasRow) {
  const struct {
    const char* name;
    int32_t row;
  } cases[] = {{"Courier", 1},     {"Arial", 5},          {"Helvetica-Bold", 6}, {"TimesNewRomanPSMT", 9},
               {"Times-BoldItalic", 12}, {"Symbol", 13}, {"ZapfDingbats", 14},   {"Garamond", 0},
               {"Bold", 10}};
  for (const auto& c : cases) EXPECT_EQ(StandardFontNumber(c.name), c.row) << c.name;
}

TEST(PdxFontConstants, SymbolUnicodeNamesAndHeiseiWidths) {
  TPdxGlyphNames names;
  GetSymbolUnicodeNames(names);
  EXPECT_EQ(names[0x41], "U+0391");
  EXPECT_EQ(names[0x44], "U+2206");
  EXPECT_EQ(names[0xA0], "U+20AC");
  EXPECT_EQ(names[0x01], "");
  const std::string records = InflateString(HeiseiKakuGoWidthData());
  ASSERT_EQ(records.size(), 6u * 513);
  // Each record is 513 bytes: one leading byte, then 256 two-byte big-endian widths. So width(0,
  // 0x20) reads bytes 65 and 66 of record 0.
  const auto width = [&](size_t record, size_t low) {
    return static_cast<uint8_t>(records[record * 513 + 1 + 2 * low]) << 8 | static_cast<uint8_t>(records[record * 513 + 2 + 2 * low]);
  };
  EXPECT_EQ(records[0], '\0');
  EXPECT_EQ(width(0, 0x20), 278);
  EXPECT_EQ(width(0, 0x25), 889);
  EXPECT_EQ(static_cast<uint8_t>(records[5 * 513]), 0xFF);
}

// The committed tables are what the script makes from the installed packages.
TEST(PdxFontConstants, RegeneratingTheTablesGivesTheSameBytes) {
  // The test runs only where fontTools' agl.py sits at the system dist-packages path. The
  // generator writes both table files into a scratch directory.
  if (!std::filesystem::exists("/usr/lib/python3/dist-packages/fontTools/agl.py"))
    GTEST_SKIP() << "python3-fonttools is not installed";
  const auto out = orvtest::ScratchDir();
  const auto run = orvtest::Run({"/usr/bin/python3", (orvtest::SourceDir() / "data/gen_pro_font_tables.py").string(),
                                 "--out", out.string()});
  ASSERT_EQ(run.exitCode, 0);
  // The files are compared whole, so a hand edit to either committed table fails here.
  for (const char* file : {"PdxFontTables.h", "PdxFontTables.cpp"})
    EXPECT_TRUE(orvtest::ReadFile(out / file) ==
                orvtest::ReadFile(orvtest::SourceDir() / "library/pdf_document" / file))
        << file;
}

}  // namespace
}  // namespace orv::pdx
