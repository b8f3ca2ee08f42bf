/*
 * Exercises the PDF font collection. It reads ToUnicode and CID CMaps from text, caches font
 * entries by reference or by dictionary, and falls back to installed fonts when an embedded
 * program cannot draw. It also maps base font names to installed families and styles, reads CID
 * width arrays, and draws Type3 glyph procedures. The Fonts fixture pairs an object fixture with a
 * collection that builds rasterizers, and Load selects a dictionary and hands back the entry it
 * made current. The fuzz target's source is compiled in under another name so its stored inputs
 * replay as an ordinary test.
 */
#include "PdxFontCollection.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Bitmap.h"
#include "PdxPicasso.h"

#include "FuzzReplay.h"
#include "ObjectFixture.h"
#include "RecordingCanvas.h"
#include "SfntBuilder.h"

// Renaming the entry point while its source is included turns the fuzz target into a plain
// function this file can call; the #undef leaves the name free again for what follows.
#define LLVMFuzzerTestOneInput PdxFontCollectionFuzzOne
#include "../../fuzz/PdxFontCollection_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxFontCollection, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // Every stored input goes through the renamed fuzz function, and the returned count must be at
  // least 2, so a corpus that turns up empty does not pass.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxFontCollection", PdxFontCollectionFuzzOne), 2);
}

// Builds a minimal CMap with one codespace line, then the given blocks, then endcmap, so each case
// varies only the codespace width and the blocks.
std::string WithCodespace(const std::string& range, const std::string& blocks) {
  return "/CIDInit /ProcSet findresource begin\n1 begincodespacerange\n" + range + "\nendcodespacerange\n" + blocks +
         "\nendcmap\n";
}

// Renders each entry as "First-Last: values;" so a whole map compares as one string; for example a
// bfrange <0041> <0043> <0061> gives "65-67: 97;".
std::string Dump(const TPDFCMap& map) {
  std::string out;
  for (const auto& e : map) {
    out += std::to_string(e.First) + "-" + std::to_string(e.Last) + ":";
    for (const int32_t v : e.Values) out += " " + std::to_string(v);
    out += ";";
  }
  return out;
}

// A plain bfrange stays one entry holding its first destination, an array destination splits into
// one-code entries, and a multi-unit destination keeps several values; only a two-digit codespace
// sets oneByte.
TEST(PdxFontCollection, TextCMapsGiveRangesInFileOrder) {
  const struct {
    std::string text;
    std::string expected;
    bool oneByte;
    const char* why;
  } cases[] = {
      {WithCodespace("<00> <FF>", "1 beginbfrange\n<0041> <0043> <0061>\nendbfrange"), "65-67: 97;", true,
       "two-digit codespace, a plain range"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0041> <0042> [<0058> <0059>]\nendbfrange"),
       "65-65: 88;66-66: 89;", false, "an array destination"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfchar\n<0001> <00660069>\nendbfchar"), "1-1: 102 105;", false,
       "a ligature destination"},
      {"1 beginbfchar\n<0001> <0041>\nendbfchar\n", "", false, "no codespace block: nothing is read"},
      {WithCodespace("<000000> <FFFFFF>", "2 beginbfchar\n<0001> <0041>\n<0002> <0042>\nendbfchar"),
       "1-1: 65;2-2: 66;", false, "three-byte codespace, bfchar still read"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0041> <0043> <0061>\n"), "", false,
       "a bfrange without its end ends the parse"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfchar\n<0005> <00410>\n"), "5-5: 65;", false,
       "bfchar up to endcmap; a fifth digit is dropped"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<00000000> <7FFFFFFF> [<0041>]\n<0050> <0050> <0062>\nendbfrange"),
       "0-0: 65;80-80: 98;", false, "a range to 2^31 stops where its array ends"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<FFF0> <7FFFFFFF> [<0041> <0042>]\nendbfrange"),
       "65520-65520: 65;65521-65521: 66;", false, "codes above 0xFFFF are not walked"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0001> <0005> [<0041>\nendbfrange"), "1-1: 65;", false,
       "an array cut by the end of the block"},
      {WithCodespace("<0000> <FFFF>",
                     "1 beginbfchar\n<0001> <0041>\nendbfchar\n1 beginbfrange\n<0010> <0011> <0030>\nendbfrange\n"
                     "1 beginbfchar\n<0020> <0031>\nendbfchar"),
       "1-1: 65;16-17: 48;32-32: 49;", false, "blocks in turn"},
  };
  for (const auto& c : cases) {
    // Starting from the opposite of the expected flag proves the parser writes oneByte instead of
    // leaving it as it was.
    bool oneByte = !c.oneByte;
    EXPECT_EQ(Dump(TPDFFontCollection::ParseTextCMap(c.text, oneByte)), c.expected) << c.why;
    EXPECT_EQ(oneByte, c.oneByte) << c.why;
  }
}

// A range's one value is the CID of its first code; ranges come first, then
// single codes, so a later line covers an earlier one.
TEST(PdxFontCollection, EncodingCMapsGiveCIDRangesThenCIDChars) {
  // In the last case only the cidchar survives: <1FFFF> passes 16 bits, CID 70000 passes 16 bits,
  // and the word x ends the second cidrange block, so neither range on that line is kept.
  const struct {
    std::string text;
    std::string expected;
    const char* why;
  } cases[] = {
      {WithCodespace("<00> <FF>", "1 begincidchar\n<41> 300\nendcidchar\n2 begincidrange\n<20> <7E> 1\n"
                                  "<A0><FF>96\nendcidrange"),
       "32-126: 1;160-255: 96;65-65: 300;", "tokens with and without blanks between them"},
      {WithCodespace("<00> <FF>", "1 begincidchar\n<42> <012C>\n<43>\nendcidchar"), "66-66: 300;",
       "a hexadecimal CID; a line without its CID ends the block"},
      {WithCodespace("<00> <FF>", "1 begincidrange\n<20> <7E> 1\n"), "", "a block without its end"},
      {WithCodespace("<0000> <FFFF>", "2 begincidrange\n<0000> <1FFFF> 1\n<0100> <0101> 70000\nendcidrange\n"
                                      "1 begincidrange\n<0010> <0010> x <0020> <0020> 5\nendcidrange\n"
                                      "1 begincidchar\n<0030> 7\nendcidchar"),
       "48-48: 7;", "codes and CIDs past 16 bits are left out; a word ends its block only"},
  };
  // Each parsed map is dumped and compared whole, with the case's reason attached to any failure.
  for (const auto& c : cases) EXPECT_EQ(Dump(TPDFFontCollection::ParseCIDCMap(c.text)), c.expected) << c.why;
}

// A collection that draws glyphs, over objects numbered as in the fixture.
struct Fonts {
  // Objects are parsed and numbered through this fixture, so references built by Ref resolve when
  // the collection loads them.
  orvtest::ObjectFixture objects;
  TPDFFontCollection collection;
  Fonts() { collection.MakeRasterizers = true; }
  // Parses the dictionary text, selects it as a direct font dictionary and returns the entry that
  // selection made current.
  TPDFFontCollectionData& Load(std::string_view dictionary) {
    collection.SelectFontDict(*PdxCast<TPDFDictionary>(objects.Parse(dictionary)));
    return *collection.Current();
  }
  // Defines the object under its number and returns a generation-0 reference to it, so SelectFont
  // can key the entry by that object number.
  TPDFIndRef& Ref(int number, std::string_view dictionary) {
    objects.Define(number, objects.Parse(dictionary));
    return *objects.structure.NewIndRef(number, 0);
  }
};

// A program that cannot be used draws nothing of its own: the installed
// font the name and flags choose stands in, as for a font without one.
TEST(PdxFontCollection, UnusableProgramsGetTheInstalledStandIn) {
  // One fixture serves every program; streams take numbers from 20 upward, and the composite fonts
  // below refer back to them.
  Fonts fonts;
  const struct {
    const char* key;
    const char* data;
  } programs[] = {{"FontFile", "no program at all"},
                  {"FontFile", "%!FontType1 currentfile eexec\n"},
                  {"FontFile2", ""},
                  {"FontFile2", "no program at all"},
                  {"FontFile3", "\1\0\4\4 a header and nothing"}};
  int number = 20;
  for (const auto& program : programs) {
    // The stream dictionary carries Type1-style lengths, and the same stream is read once as Type1
    // and once as TrueType.
    fonts.objects.Define(number, fonts.objects.Stream("<< /Length1 5 /Length2 5 /Length3 0 >>", program.data));
    for (const char* subtype : {"Type1", "TrueType"}) {
      const TPDFFontCollectionData& font =
          fonts.Load(std::string("<< /Subtype /") + subtype + " /BaseFont /Arial /FontDescriptor << /" + program.key +
                     " " + std::to_string(number) + " 0 R >> >>");
      orvtest::TRecordingCanvas canvas;
      // Asserted rather than expected, since the next line dereferences Rasterizer.
      ASSERT_TRUE(font.Rasterizer && font.InstalledProgram) << subtype << " over " << program.key << " \""
                                                            << program.data << "\"";
      font.Rasterizer->DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "A");
      // Each "Z" in the recording is a closed subpath, so any Z shows that the installed font's A
      // outline was drawn.
      EXPECT_GT(std::count(canvas.Calls.begin(), canvas.Calls.end(), "Z"), 0)
          << subtype << " over " << program.key << " \"" << program.data << "\": the installed A has contours";
    }
    ++number;
  }
  // Numbers 23 and 24 are the fourth and fifth programs above: FontFile2 holding "no program at
  // all" and FontFile3 holding only a header.
  for (const auto& [subtype, key] : {std::pair{"CIDFontType2", "FontFile2 23"}, {"CIDFontType0", "FontFile3 24"}}) {
    const TPDFFontCollectionData& descendant =
        fonts.Load(std::string("<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [<< /Subtype /") + subtype +
                   " /BaseFont /Arial /FontDescriptor << /" + key + " 0 R >> >>] >>");
    EXPECT_TRUE(descendant.Rasterizer && descendant.InstalledProgram)
        << subtype << " over a program that cannot be read";
  }
}

// The font with a table's bytes from a place on replaced.
std::string Damaged(std::string font, std::string_view tag, size_t at, const std::string& bytes) {
  // Walks the sfnt table directory, which starts after the 12-byte header and has 16-byte records:
  // tag at bytes 0 to 3, offset at bytes 8 to 11.
  for (size_t entry = 12; entry + 16 <= font.size(); entry += 16) {
    if (font.compare(entry, 4, tag) != 0) continue;
    size_t offset = 0;
    // Assembles the table offset big-endian, one byte at a time.
    for (size_t i = 8; i < 12; ++i) offset = offset << 8 | static_cast<uint8_t>(font[entry + i]);
    // Overwrites bytes.size() bytes at the table offset plus at, keeping the font's length; the
    // directory's checksums are left as they were.
    return font.replace(offset + at, bytes.size(), bytes);
  }
  // A tag that is not in the directory returns the font unchanged.
  return font;
}

// A TrueType program whose glyphs are counted but that gives the font's
// codes no outline (every glyph empty, or the cmap sending them to glyph
// 0), or whose em a font engine refuses, is left to the installed stand-in
// too; one that draws a code is kept, whatever its head's magic number and
// maxp version say (font engines do not check them), a symbol subset
// flagged non-symbolic by its codes.
TEST(PdxFontCollection, TrueTypeProgramsThatDrawNothingGetTheInstalledStandIn) {
  // One contour ending at point 3, made of four on-curve corners of a 500-unit square.
  const std::string square =
      orvtest::SimpleGlyph({3}, {{0, 0, true}, {500, 0, true}, {500, 500, true}, {0, 500, true}});
  const std::string empty;
  // A (3,1) cmap sending code 0x41 to glyph 1; toNotdef below sends the same code to glyph 0.
  const std::string toFirst = orvtest::CmapTable({{{3, 1}, {{0x41, 0x41, 1}}}});
  const std::string toNotdef = orvtest::CmapTable({{{3, 1}, {{0x41, 0x41, 0}}}});
  const std::string drawn = orvtest::FontOf({square, square}, toFirst);
  const auto em = [](uint32_t units) { return orvtest::TBigEndian().U16(units).Bytes(); };
  // In the head table, the magic number sits at byte 12 and unitsPerEm at byte 18, as the OpenType
  // layout places them.
  const constexpr size_t kMagicAt = 12, kEmAt = 18;
  const struct {
    std::string program;
    const char* subtype;
    bool standIn;
    const char* why;
  } rows[] = {
      {orvtest::FontOf({empty, empty}, toFirst), "TrueType", true, "every glyph empty"},
      {orvtest::FontOf({square, square}, toNotdef), "TrueType", true, "the cmap sends the code to glyph 0"},
      {orvtest::FontOf({square, square}, toFirst), "TrueType", false, "the code reaches a square"},
      {orvtest::FontOf({square, empty}, toFirst), "CIDFontType2", true, "no glyph but .notdef has an outline"},
      {orvtest::FontOf({empty, square}), "CIDFontType2", false, "glyph 1 is a square"},
      {Damaged(drawn, "head", kMagicAt, "\x0F\x3C\xF5\x00"), "TrueType", false, "the head's magic number read late"},
      {Damaged(drawn, "head", kEmAt, em(0)), "TrueType", true, "0 units per em"},
      {Damaged(drawn, "head", kEmAt, em(15)), "TrueType", true, "15 units per em"},
      {Damaged(drawn, "head", kEmAt, em(16385)), "TrueType", true, "16385 units per em"},
      {Damaged(drawn, "head", kEmAt, em(16)), "TrueType", false, "16 units per em"},
      {Damaged(drawn, "head", kEmAt, em(16384)), "TrueType", false, "16384 units per em"},
      {Damaged(drawn, "maxp", 0, std::string("\0\1\0\0", 4)), "TrueType", false, "maxp version 1.0"},
      {Damaged(drawn, "maxp", 0, std::string("\1\0\0\0", 4)), "TrueType", false, "maxp version read late"},
      {Damaged(orvtest::FontOf({empty, square}), "head", kEmAt, em(0)), "CIDFontType2", true,
       "0 units per em in a composite font"},
      {orvtest::FontOf({empty, square}, orvtest::CmapTable({{{3, 0}, {{0xF041, 0xF041, 1}}}})), "TrueType", false,
       "flagged non-symbolic, the code in the 0xF000 page of its only cmap, (3,0)"},
      {orvtest::FontOf({empty, square}, orvtest::CmapTable({{{1, 0}, {{0x41, 0x41, 1}}}})), "TrueType", false,
       "flagged non-symbolic, the code in its only cmap, a short (1,0)"},
  };
  for (const auto& row : rows) {
    // A fresh fixture per row, so no row can pick up an entry cached by an earlier one.
    Fonts fonts;
    fonts.objects.Define(20, fonts.objects.Stream("<< >>", row.program));
    // Flags 32 is the Nonsymbolic bit, and WinAnsiEncoding gives code 0x41 the glyph name A.
    const std::string font = std::string("<< /Subtype /") + row.subtype +
                             " /BaseFont /Arial /Encoding /WinAnsiEncoding /FontDescriptor << /Flags 32 "
                             "/FontFile2 20 0 R >> >>";
    // TrueType rows use the simple font directly; CIDFontType2 rows wrap it as the descendant of a
    // Type0 font with Identity-H.
    const TPDFFontCollectionData& entry =
        fonts.Load(std::string_view(row.subtype) == "TrueType"
                       ? font
                       : "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [" + font + "] >>");
    ASSERT_NE(entry.Rasterizer, nullptr) << row.why;
    EXPECT_EQ(entry.InstalledProgram, row.standIn) << row.why;
    if (std::string_view(row.subtype) == "TrueType") {
      // Only simple fonts check text; it comes from the encoding whether or not the program was
      // replaced.
      EXPECT_EQ(entry.UnicodeTexts['A'], u"A") << row.why << ": the text the encoding gives";
    }
  }
}

TEST(PdxFontCollection, FontDictionariesGiveMetricsNamesAndWidths) {
  Fonts fonts;
  // A font with no /BaseFont still gets Arial as its name and an installed rasterizer.
  TPDFFontCollectionData& plain = fonts.Load("<< /Type /Font /Subtype /TrueType >>");
  EXPECT_EQ(plain.BaseFontName, "Arial") << "no /BaseFont";
  EXPECT_NE(plain.Rasterizer, nullptr) << "an installed font draws it";
  // An ascent of 0.9 is read as a fraction of an em and scaled to 900; values in thousandths are
  // rounded, so -210.4 gives -210.
  const struct {
    const char* descriptor;
    double ascent, descent;
    const char* why;
  } metrics[] = {
      {"/Ascent 0.9 /Descent -0.2", 900, -200, "fractions of an em"},
      {"/Ascent 800 /Descent -210.4", 800, -210, "thousandths, rounded"},
  };
  for (const auto& row : metrics) {
    TPDFFontCollectionData& font = fonts.Load(std::string("<< /Subtype /TrueType /BaseFont /X /FontDescriptor << ") +
                                              row.descriptor + " >> >>");
    EXPECT_EQ(font.Ascent, row.ascent) << row.why;
    EXPECT_EQ(font.Descent, row.descent) << row.why;
  }
  // Helvetica without /Widths takes standard metrics for its widths, ascent and descent, while
  // drawing with Arial.
  TPDFFontCollectionData& helvetica = fonts.Load("<< /Subtype /Type1 /BaseFont /Helvetica >>");
  EXPECT_EQ(helvetica.BaseFontName, "Arial");
  EXPECT_EQ(helvetica.Widths['A'], 667);
  EXPECT_EQ(helvetica.Ascent, 718);
  EXPECT_EQ(helvetica.Descent, -207);
  // Symbol's code 97 gets a U+ glyph name, and its width is found through that name.
  TPDFFontCollectionData& symbol = fonts.Load("<< /Subtype /Type1 /BaseFont /Symbol >>");
  EXPECT_EQ(symbol.GlyphNames[97], "U+03B1");
  EXPECT_EQ(symbol.Widths[97], 631) << "alpha's width through the Symbol glyph name";
  EXPECT_EQ(symbol.Widths[32], 250);
  // Widths starts at code 65, so A is 100, B's /x is not a number and gives 0, and LastChar 300 is
  // clamped to 255.
  TPDFFontCollectionData& widths =
      fonts.Load("<< /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 300 /Widths [100 /x 300] "
                 "/Encoding << /Differences [66 /eacute] >> >>");
  EXPECT_EQ(widths.Widths['A'], 100);
  EXPECT_EQ(widths.Widths['B'], 0) << "a width that is not a number";
  EXPECT_EQ(widths.LastChar, 255);
  EXPECT_EQ(widths.GlyphNames['B'], "eacute");
  EXPECT_EQ(widths.UnicodeTexts['B'], u"\u00e9");
  // A number object of 1e30, held as the parser holds every number.
  auto* farFirst =
      PdxCast<TPDFDictionary>(fonts.objects.Parse("<< /Subtype /Type1 /BaseFont /Helvetica /Widths [2000] >>"));
  // SetValue puts a 1e30 numeric into the dictionary directly, since the parsed text holds no
  // FirstChar.
  farFirst->SetValue("FirstChar", fonts.objects.structure.NewNumeric(1e30));
  farFirst->SetValue("LastChar", fonts.objects.structure.NewNumeric(1e30));
  fonts.collection.SelectFontDict(*farFirst);
  const auto& farWidths = fonts.collection.Current()->Widths;
  // The single width 2000 must land nowhere, because a first code past the integer range reaches
  // no slot.
  EXPECT_EQ(std::count(farWidths.begin(), farWidths.end(), 2000), 0)
      << "a first code past the integer range gives no code its width";
}

TEST(PdxFontCollection, EachFontIsLoadedOncePerReferenceOrDictionary) {
  Fonts fonts;
  TPDFIndRef& high = fonts.Ref(9, "<< /Subtype /Type3 /FontMatrix [0.5 0 0 0.5 0 0] >>");
  TPDFIndRef& low = fonts.Ref(4, "<< /Subtype /Type3 >>");
  // Selecting 9, then 4, then 9 again checks that an entry is found again after a lower number was
  // added later.
  fonts.collection.SelectFont(high);
  fonts.collection.SelectFont(low);
  fonts.collection.SelectFont(high);
  EXPECT_EQ(fonts.collection.Current()->ObjectNumber, 9);
  fonts.collection.SelectFont(low);
  EXPECT_EQ(fonts.collection.Current()->ObjectNumber, 4);
  // Three selections of two references leave only two entries.
  EXPECT_EQ(fonts.collection.EntryCount(), 2u) << "descending numbers found again";
  // A page's direct font dictionary is selected at every Tf; it is loaded
  // once, as each load may read a large installed font.
  auto* direct = PdxCast<TPDFDictionary>(fonts.objects.Parse("<< /Subtype /Type1 /BaseFont /Courier >>"));
  fonts.collection.SelectFontDict(*direct);
  TPDFFontCollectionData* first = fonts.collection.Current();
  // Switching to another font and back must return the same entry for the same dictionary object,
  // not a new load.
  fonts.collection.SelectFont(low);
  fonts.collection.SelectFontDict(*direct);
  EXPECT_EQ(fonts.collection.Current(), first);
  // The third entry is the direct dictionary's.
  EXPECT_EQ(fonts.collection.EntryCount(), 3u);
  // No object 77 was defined, so the current entry stays the direct dictionary's.
  fonts.collection.SelectFontByNumber(77);
  EXPECT_EQ(fonts.collection.Current(), first) << "an unknown number changes nothing";
}

TEST(PdxFontCollection, Type0FontsMarkOnlyTheirOwnDescendant) {
  const struct {
    const char* descendants;
    const char* why;
  } cases[] = {
      {"", "no /DescendantFonts"},
      {"/DescendantFonts []", "an empty array"},
      {"/DescendantFonts [<< /Subtype /CIDFontType2 >> << /Subtype /CIDFontType2 >>]", "two descendants"},
      {"/DescendantFonts [<< /Subtype /Type0 /DescendantFonts [<< /Subtype /Type3 >>] >>]", "a nested Type0"},
  };
  for (const auto& row : cases) {
    Fonts fonts;
    // Selecting another font first gives the collection an existing entry that the Type0 load
    // could wrongly touch.
    TPDFIndRef& other = fonts.Ref(3, "<< /Subtype /Type1 /BaseFont /Courier >>");
    fonts.collection.SelectFont(other);
    TPDFIndRef& composite = fonts.Ref(5, std::string("<< /Subtype /Type0 /Encoding /Identity-H ") + row.descendants + " >>");
    fonts.collection.SelectFont(composite);
    EXPECT_TRUE(fonts.collection.Current()->Composite) << row.why;
    EXPECT_EQ(fonts.collection.Current()->ObjectNumber, 5) << row.why;
    // Reselecting the first font checks that the Type0 load left its Composite flag clear.
    fonts.collection.SelectFont(other);
    EXPECT_FALSE(fonts.collection.Current()->Composite) << row.why << ": another font's entry was marked";
  }
}

TEST(PdxFontCollection, CIDWidthsFollowBothFormsAndStayWithin16Bits) {
  Fonts fonts;
  auto widths = [&](std::string_view w) {
    // Parses the W array text and reads it with a default width of 1000.
    return fonts.collection.ParseCIDWidths(*PdxCast<TPDFArray>(fonts.objects.Parse(w)), 1000);
  };
  // Trace: 1 [500 600] gives CIDs 1 and 2; 10 12 250 is one range; 20 /x 7 stops the walk, so
  // CodeCount is 2 plus 1.
  const auto listed = widths("[1 [500 600] 10 12 250 20 /x 7]");
  EXPECT_EQ(listed->Of(1), 500);
  EXPECT_EQ(listed->Of(2), 600);
  EXPECT_EQ(listed->Of(10), 250);
  EXPECT_EQ(listed->Of(12), 250);
  EXPECT_EQ(listed->Of(13), 1000) << "Default";
  EXPECT_EQ(listed->Of(20), 1000) << "the walk ends at an element that does not fit";
  EXPECT_EQ(listed->Ranges.CodeCount(), 3u) << "a list's widths one each, a range once";
  // A range the file claims up to 2^32 is cut at the last CID and held as
  // one entry: its cost is the array's, not the range's.
  const auto huge = widths("[65530 4294967295 300 -1 5 9]");
  EXPECT_EQ(huge->Ranges.CodeCount(), 1u);
  EXPECT_EQ(huge->Of(65530), 300);
  EXPECT_EQ(huge->Of(65535), 300);
}

TEST(PdxFontCollection, CodesAndUnicodeTextFollowTheFontsMaps) {
  Fonts fonts;
  // A one-byte ToUnicode sending code 0x20 to A.
  TPDFStream* toUnicode = fonts.objects.Stream(
      "<< >>", "1 begincodespacerange <00> <FF> endcodespacerange 1 beginbfchar <20> <0041> endbfchar");
  fonts.objects.Define(8, toUnicode);
  fonts.Load("<< /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 8 0 R "
             "/Encoding << /Differences [66 /notaglyphname] >> >>");
  EXPECT_EQ(fonts.collection.GetUnicode(32), u"A");
  // Glyph name notaglyphname has no known text, so GetUnicode falls back to the code itself, 66,
  // giving B.
  EXPECT_EQ(fonts.collection.GetUnicode(66), u"B") << "an unknown glyph name gives the code";
  // 256 lies beyond every one-byte code, so no text comes back.
  EXPECT_EQ(fonts.collection.GetUnicode(256), u"");
  std::vector<uint32_t> codes;
  // With a one-byte ToUnicode, each byte of "AB" is one code.
  EXPECT_EQ(fonts.collection.GetCodes("AB", codes), 2u) << "a one-byte ToUnicode";
  // A two-byte bfrange 0x4140 to 0x4142 from 0x0061, so 0x4142 is two past the start and gives c.
  TPDFStream* twoByte = fonts.objects.Stream(
      "<< >>", "1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange <4140> <4142> <0061> endbfrange");
  fonts.objects.Define(9, twoByte);
  fonts.Load("<< /Subtype /Type0 /Encoding /Identity-H /ToUnicode 9 0 R /DescendantFonts [<< /Subtype /CIDFontType2 "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> >>] >>");
  // "ABC" splits into 0x4142 and a lone C, and the odd byte gives no code.
  ASSERT_EQ(fonts.collection.GetCodes("ABC", codes), 1u) << "two bytes a code, the odd one dropped";
  EXPECT_EQ(codes[0], 0x4142u);
  EXPECT_EQ(fonts.collection.GetUnicode(0x4142), u"c");
  // 0x4143 is one past the range's end, so it has no text.
  EXPECT_EQ(fonts.collection.GetUnicode(0x4143), u"");
  // CIDSystemInfo is joined as Registry-Ordering-Supplement.
  EXPECT_EQ(fonts.collection.Current()->CIDSystemInfo, "Adobe-Identity-0");
  fonts.Load("<< /Subtype /Type0 /Encoding /90ms-RKSJ-H /ToUnicode 9 0 R /DescendantFonts [<< /Subtype /CIDFontType0 "
             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> >>] >>");
  // Under 90ms-RKSJ-H the byte 0x41 is one code and 0x82 0xA0 is one two-byte code, even though
  // the ToUnicode map has a two-byte codespace.
  ASSERT_EQ(fonts.collection.GetCodes("\x41\x82\xA0", codes), 2u) << "a predefined encoding's codes beside a ToUnicode map";
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0x82A0}));
}

TEST(PdxFontCollection, BaseFontNamesMapToInstalledFamilies) {
  const struct {
    const char* baseFont;
    int32_t flags;
    const char* family;
    TFontStyles style;
    const char* why;
  } cases[] = {
      {"ABCDEF+Arial-BoldMT", 0, "Arial", fsBold, "tag, MT and -Bold removed, alias row 6"},
      {"Helvetica-Oblique", 0, "Arial", fsItalic, "a standard name through the aliases"},
      {"TimesNewRomanPS-BoldMT", 0, "Times New Roman", fsBold, "a Windows family name through the aliases"},
      {"CourierNew-Italic", 0, "Courier New", fsItalic, "the family matches with its blanks removed"},
      {"NoSuchFamily", 2, "Times New Roman", 0, "serif flag"},
      {"NoSuchFamily,Bold", 1 | 64, "Courier", fsBold | fsItalic, "fixed pitch, italic flag; the name's weight"},
      {"ArialNarrow", 0, "Arial Narrow", 0, "a narrow face by its Windows name"},
      {"ABCDEF+ArialNarrow-Bold", 0, "Arial Narrow", fsBold, "tag and -Bold removed"},
      {"ArialNarrow,BoldItalic", 0, "Arial Narrow", fsBold | fsItalic, "the style after a comma"},
      {"Arial-Narrow", 0, "Arial Narrow", 0, "Narrow after a hyphen"},
      {"Arial,Narrow", 0, "Arial Narrow", 0, "Narrow after a comma"},
      {"Helvetica-Narrow-Oblique", 0, "Arial Narrow", fsItalic, "Helvetica's narrow face"},
  };
  for (const auto& row : cases) {
    TFont font;
    // MapBaseFontName fills the TFont's Name and Style from the base font name and flags.
    MapBaseFontName(font, row.baseFont, row.flags);
    EXPECT_EQ(font.Name, row.family) << row.baseFont << ": " << row.why;
    EXPECT_EQ(font.Style, row.style) << row.baseFont << ": " << row.why;
  }
}

// A stand-in keeps the weight the font says it has: in its name however
// written, by /FontWeight, or by the ForceBold flag.
TEST(PdxFontCollection, StandInsTakeTheWeightOfTheFont) {
  constexpr int32_t kFixedPitch = 1, kForceBold = 1 << 18;
  // Bold, Heavy, Black, Semibold and Demi in the name make it bold, but DemiLight and a subset tag
  // do not; /FontWeight of 600 or more is bold, 500 is not, and ForceBold is bold.
  const struct {
    const char* baseFont;
    int32_t flags;
    double fontWeight;
    const char* family;
    TFontStyles style;
    const char* why;
  } cases[] = {
      {"LetterGothic-Bold", kFixedPitch, 0, "Courier", fsBold, "-Bold in the name"},
      {"ABCDEF+LetterGothic12PitchBold", kFixedPitch, 0, "Courier", fsBold, "Bold run into the name"},
      {"Futura-Heavy", 0, 0, "Arial", fsBold, "Heavy"},
      {"Univers-Black", 0, 0, "Arial", fsBold, "Black"},
      {"Myriad-SemiboldIt", 0, 0, "Arial", fsBold, "Semibold"},
      {"AvantGarde-Demi", 0, 0, "Arial", fsBold, "Demi"},
      {"NotoSansCJK-DemiLight", 0, 0, "Arial", 0, "DemiLight is light"},
      {"BOLDXY+Garamond", 0, 0, "Arial", 0, "a subset tag is no weight"},
      {"Garamond", 0, 700, "Arial", fsBold, "/FontWeight 700"},
      {"Garamond", 0, 600, "Arial", fsBold, "/FontWeight 600, semibold"},
      {"Garamond", 0, 500, "Arial", 0, "/FontWeight 500 is medium"},
      {"Garamond", kForceBold, 0, "Arial", fsBold, "the ForceBold flag"},
      {"Arial", kForceBold, 0, "Arial", fsBold, "an installed family with the ForceBold flag"},
      {"Arial", 0, 700, "Arial", fsBold, "an installed family with /FontWeight 700"},
  };
  for (const auto& row : cases) {
    TFont font;
    // The fourth argument is /FontWeight; 0 in these rows means the font gives none.
    MapBaseFontName(font, row.baseFont, row.flags, row.fontWeight);
    EXPECT_EQ(font.Name, row.family) << row.baseFont << ": " << row.why;
    EXPECT_EQ(font.Style, row.style) << row.baseFont << ": " << row.why;
  }
}

TEST(PdxType3Rasterizer, GlyphProceduresBecomePathsFilledOnlyByF) {
  orvtest::ObjectFixture objects;
  // A closed triangle that is filled.
  objects.Define(6, objects.Stream("<< >>", "0 0 m 500 0 l 500 700 l h f"));
  // After d1, a stroked line and then a cm that doubles the scale, so moveto 1 1 is recorded at 2
  // 2 before f.
  objects.Define(7, objects.Stream("<< >>", "500 0 0 0 0 0 d1 0 0 m 10 10 l S 2 0 0 2 0 0 cm 1 1 m f"));
  auto* font = PdxCast<TPDFDictionary>(
      objects.Parse("<< /FontMatrix [1 2 3 4 5] /CharProcs << /tri 6 0 R /line 7 0 R /direct << >> >> >>"));
  TPDFType3Rasterizer rasterizer;
  rasterizer.LoadFont(*font);
  EXPECT_EQ(rasterizer.FontMatrix, (TPdxMatrix{1, 0, 0, 1, 0, 0})) << "a FontMatrix of five elements";
  const TPdxMatrix identity = {1, 0, 0, 1, 0, 0};
  orvtest::TRecordingCanvas canvas;
  EXPECT_TRUE(rasterizer.DrawGlyph(canvas, identity, 100, 0, "tri"));
  // B begins the path, and the glyph origin of x 100 shifts every point right, so 500 becomes 600;
  // h gives Z and f gives F.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"B", "M 100 0", "L 600 0", "L 600 700", "Z", "F"}));
  canvas.Calls.clear();
  EXPECT_TRUE(rasterizer.DrawGlyph(canvas, identity, 0, 0, "line"));
  // The stroked subpath stays in the path that f later fills; only f emits a paint call.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"B", "M 0 0", "L 10 10", "M 2 2", "F"})) << "S paints nothing";
  canvas.Calls.clear();
  // No CharProcs entry is named Tri, so DrawGlyph returns false and records no calls.
  EXPECT_FALSE(rasterizer.DrawGlyph(canvas, identity, 0, 0, "Tri")) << "names are case-sensitive";
  EXPECT_TRUE(canvas.Calls.empty());
  EXPECT_EQ(rasterizer.GetCharProc("direct"), "") << "a direct value is no procedure";
}

// Producers name one procedure under many glyphs: a stream is decoded when
// a glyph of it is first drawn, once for all its names.
TEST(PdxType3Rasterizer, GlyphProceduresDecodeOnFirstDrawOncePerStream) {
  orvtest::ObjectFixture objects;
  objects.Define(6, objects.Stream("<< >>", "0 0 m 500 0 l 500 700 l h f"));
  objects.Define(7, objects.Stream("<< >>", "0 0 m 10 0 l 10 10 l h f"));
  // A thousand names all refer to stream 6, and one extra name refers to stream 7.
  constexpr int kNames = 1000;
  std::string names;
  for (int i = 0; i < kNames; ++i) names += "/g" + std::to_string(i) + " 6 0 R ";
  auto* font = PdxCast<TPDFDictionary>(objects.Parse("<< /CharProcs << " + names + "/other 7 0 R >> >>"));
  TPDFType3Rasterizer rasterizer;
  std::vector<int32_t> decoded;
  // The hook records the reference number of each stream at the moment it is decoded.
  rasterizer.OnBeforeStreamData = [&](TPDFStream*, TPDFIndRef* reference) { decoded.push_back(reference->RefNumber); };
  rasterizer.LoadFont(*font);
  EXPECT_TRUE(decoded.empty()) << "loading decodes no procedure";
  orvtest::TRecordingCanvas canvas;
  // Every name of stream 6 is drawn once.
  for (int i = 0; i < kNames; ++i) rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "g" + std::to_string(i));
  EXPECT_EQ(decoded, std::vector<int32_t>{6}) << "one decode for every name of a stream";
  // The same address for g0 and g999 shows that both names read one shared decoded string.
  EXPECT_EQ(&rasterizer.GetCharProc("g0"), &rasterizer.GetCharProc("g999")) << "the names share one text";
  // GetCharProc decodes an undrawn stream too, which is why 7 joins the record below.
  EXPECT_EQ(rasterizer.GetCharProc("other"), "0 0 m 10 0 l 10 10 l h f");
  EXPECT_EQ(decoded, (std::vector<int32_t>{6, 7}));
}

// Glyphs made of inline images, drawn on a 40 × 20 picture whose top-left
// corner the unit square's (0, 1) maps to.
TEST(PdxType3Rasterizer, InlineImageGlyphsDrawFromTheirCache) {
  orvtest::ObjectFixture objects;
  const std::string red = "BI /W 1 /H 1 /CS /RGB /BPC 8 ID \xFF" + std::string("\0\0", 2) + " EI";
  // A two-pixel image in colour space P, which the font's resources resolve to the indexed space
  // at object 9; each pixel picks one palette entry.
  objects.Define(6, objects.Stream("<< >>", "BI /W 2 /H 1 /CS /P /BPC 8 ID " + std::string("\0\1", 2) + " EI"));
  // A 1-bit stencil two pixels wide whose first bit is 0 and second is 1, so only the left pixel
  // is painted.
  objects.Define(7, objects.Stream("<< >>", "BI /W 2 /H 1 /IM true /BPC 1 ID \x7F EI"));
  // The red image fills the unit square, then a cm narrows to the right half, where a grey pixel
  // is drawn; the final 0 0 m f adds a path.
  objects.Define(8, objects.Stream("<< >>", red + " 0.5 0 0 1 0.5 0 cm BI /W 1 /H 1 /CS /G /BPC 8 ID \x80 EI 0 0 m f"));
  objects.Define(9, objects.Parse("[/Indexed /DeviceRGB 1 <0000FF 00FF00>]"));
  auto* font = PdxCast<TPDFDictionary>(objects.Parse(
      "<< /CharProcs << /named 6 0 R /stencil 7 0 R /two 8 0 R >> /Resources << /ColorSpace << /P 9 0 R >> >> >>"));
  TPDFType3Rasterizer rasterizer;
  rasterizer.LoadFont(*font);
  rasterizer.FillColor = 0x00FFFF;  // yellow, red in the low byte
  const struct {
    const char* glyph;
    TColor left, right;
    const char* why;
  } cases[] = {
      {"named", 0xFF0000, 0x00FF00, "a /CS name resolves in the font's resources"},
      {"stencil", 0x00FFFF, clWhite, "a stencil paints its 0 bits in the fill colour"},
      {"two", 0x0000FF, 0x808080, "each image of a procedure is drawn where its matrix puts it"},
  };
  for (const auto& row : cases) {
    // The second pass runs on the same rasterizer and must give the same pixels from what the
    // first pass cached.
    for (int pass = 0; pass < 2; ++pass) {
      TBitmap bitmap(40, 20);
      {
        TPDFPicasso canvas;
        canvas.UseGDIPlus(&bitmap, {});
        // The matrix scales the unit square to 40 by 20 and flips y, so (0, 1) lands on the
        // bitmap's top-left corner.
        EXPECT_TRUE(rasterizer.DrawGlyph(canvas, {40, 0, 0, -20, 0, 20}, 0, 0, row.glyph));
      }
      // Pixel (10, 10) is inside the left half and (30, 10) inside the right; the mask drops the
      // top byte.
      EXPECT_EQ(bitmap.Pixel(10, 10) & 0xFFFFFF, row.left) << row.why << ", pass " << pass;
      EXPECT_EQ(bitmap.Pixel(30, 10) & 0xFFFFFF, row.right) << row.why << ", pass " << pass;
    }
  }
  // Another canvas takes the paths; the images are read past.
  orvtest::TRecordingCanvas canvas;
  EXPECT_TRUE(rasterizer.DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, "two"));
  // The recording canvas gets only the path: the cm moves 0 0 to 0.5 0, and no image appears among
  // the calls.
  EXPECT_EQ(canvas.Calls, (std::vector<std::string>{"B", "M 0.5 0", "F"}));
}

}  // namespace
}  // namespace orv::pdx
