/*
 * Builds small CFF programs with the TCFFFont builder, loads them through
 * TPDFType1Decoder::LoadCFF or ReadCFFProgram, and checks what the loader makes of them: glyph
 * scale, charset names, encoding names, charstring commands, and per-dictionary subroutines in
 * CID-keyed fonts. Further tests wrap the same program in an OpenType file, a collection of faces
 * or a filtered PDF stream, and feed it truncated input or huge DICT numbers to check that loading
 * stays bounded. ThreeGlyphs and CIDFont are the base fixtures; tests change a field or two of
 * them before Build. Draw pairs GetCommands with CommandsText to give one glyph's commands as
 * text. The fuzz target is compiled in and its stored inputs are replayed.
 */
#include "PdxCFF.h"

#include <gtest/gtest.h>

#include "CFFBuilder.h"
#include "FuzzReplay.h"
#include "Limits.h"
#include "ObjectFixture.h"
#include "PdxType1.h"
#include "SfntBuilder.h"

// The fuzz target's entry point is renamed for the include so this binary can call it as
// PdxCFFFuzzOne, and the macro is undefined straight after so no later code is affected.
#define LLVMFuzzerTestOneInput PdxCFFFuzzOne
#include "../../fuzz/PdxCFF_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

// Passed to BuildSfnt as the header version of every OpenType wrapper built in these tests.
constexpr uint32_t kOpenTypeVersion = 0x4F54544F;  // "OTTO"

// A name-keyed base font: .notdef, A (a move and a 10-unit line) and B (a move only). Tests start
// from it and change one field at a time.
orvtest::TCFFFont ThreeGlyphs() {
  orvtest::TCFFFont font;
  font.Glyphs = {{".notdef", "endchar"}, {"A", "0 0 rmoveto 10 0 rlineto endchar"}, {"B", "5 5 rmoveto endchar"}};
  return font;
}

TEST(PdxCFF, FontMatrixGivesTheGlyphScale) {
  const std::string real15 = "\x1e\x1a\x5f";      // nibbles 1 . 5 end
  const std::string minus1000 = "\x1c\xfc\x18";  // 28 and a signed 16-bit value
  const std::string zero = "\x8b";
  // A row gives its matrix either as values for the builder's FontMatrix field or as raw Top DICT
  // bytes placed before the builder's own entries. With both empty, no matrix is written.
  const struct {
    std::vector<double> matrix;
    std::string prefix;
    double scale;
    const char* why;
  } rows[] = {
      {{0.0005, 0, 0, 0.0005, 0, 0}, "", 0.5, "a 2000-unit em"},
      {{0, 0, 0, 0.001, 0, 0}, "", 1.0, "a first element of 0 keeps 1"},
      {{}, "", 1.0, "no FontMatrix"},
      {{}, real15 + zero + zero + real15 + zero + zero + "\x0c\x07", 1500, "a real number read nibble by nibble"},
      {{}, minus1000 + zero + zero + minus1000 + zero + zero + "\x0c\x07", -1000000, "the 28 integer form"},
  };
  // Each row uses a fresh font and decoder. The check on three glyph names shows that the raw
  // prefix did not upset the parsing of the later Top DICT entries.
  for (const auto& row : rows) {
    orvtest::TCFFFont font = ThreeGlyphs();
    font.FontMatrix = row.matrix;
    font.TopDictPrefix = row.prefix;
    TPDFType1Decoder decoder;
    ASSERT_TRUE(decoder.LoadCFF(font.Build())) << row.why;
    EXPECT_DOUBLE_EQ(decoder.GetGlyphScale(), row.scale) << row.why;
    EXPECT_EQ(decoder.GlyphNames().size(), 3u) << row.why;
  }
}

// A row gives either raw charset bytes or a predefined charset id, with -1 meaning none. With
// neither, the builder writes the glyphs' own names, so the added glyph C is expected last. Glyph
// 0 is always .notdef.
TEST(PdxCFF, CharsetsNameTheGlyphs) {
  const struct {
    std::string charset;
    int predefined;
    std::vector<std::string> names;
    const char* why;
  } rows[] = {
      {"", -1, {".notdef", "A", "B"}, "format 0, one SID a glyph"},
      {std::string("\x01\x00\x64\x02", 4), -1, {".notdef", "yen", "florin", "section"},
       "format 1: SID 100 and two more"},
      {std::string("\x02\x00\x22\x00\x05", 5), -1, {".notdef", "A", "B", "C"}, "format 2, a 16-bit count"},
      {std::string("\x07", 1), -1, {".notdef", ".notdef", ".notdef", ".notdef"}, "an unknown format names nothing"},
      {"", 0, {".notdef", "space", "exclam", "quotedbl"}, "ISOAdobe: SID i for glyph i"},
      {"", 1, {".notdef", "space", "exclamsmall", "Hungarumlautsmall"}, "the Expert charset's own SIDs"},
      {"", 2, {".notdef", "space", "dollaroldstyle", "dollarsuperior"}, "the Expert Subset charset"},
  };
  for (const auto& row : rows) {
    orvtest::TCFFFont font = ThreeGlyphs();
    font.Glyphs.push_back({"C", "endchar"});
    font.CharsetData = row.charset;
    font.PredefinedCharset = row.predefined;
    TPDFType1Decoder decoder;
    // The load result is not asserted, because an unknown charset format must still leave four
    // charstrings behind.
    decoder.LoadCFF(font.Build());
    std::vector<std::string> expected = row.names;
    if (row.charset.empty() && row.predefined < 0) expected.push_back("C");
    EXPECT_EQ(decoder.GlyphNames(), expected) << row.why;
    // The charset changes only the names: all four charstrings load in every row, and glyph 0
    // keeps its own outline.
    EXPECT_EQ(decoder.CharStrings().size(), 4u) << row.why;
    EXPECT_EQ(decoder.CharStrings()[0], orvtest::Type2Charstring("endchar")) << row.why << ": .notdef keeps its outline";
  }
}

// Every row starts from an all-.notdef table and overwrites only the codes it lists, so a code the
// encoding wrongly fills shows up as a mismatch.
TEST(PdxCFF, EncodingsNameTheCodes) {
  const struct {
    std::string encoding;
    std::vector<std::pair<int, std::string>> named;  // every other code .notdef
    const char* why;
  } rows[] = {
      {std::string("\x00\x02\x41\x42", 4), {{65, "A"}, {66, "B"}}, "format 0: one code a glyph"},
      {std::string("\x01\x01\x61\x01", 4), {{97, "A"}, {98, "B"}}, "format 1: a range of codes"},
      {std::string("\x80\x01\x41\x01\xa0\x00\x01", 7), {{65, "A"}, {160, "space"}},
       "the supplement bit adds codes named by SID"},
      {std::string("\x81\x01\x41\x00\x02\x20\x00\x01\x22\x00\x22", 11),
       {{65, "A"}, {32, "space"}, {34, "A"}}, "format 1 with two supplements"},
      {std::string("\x05", 1), {}, "an unknown format names nothing"},
  };
  for (const auto& row : rows) {
    orvtest::TCFFFont font = ThreeGlyphs();
    font.EncodingData = row.encoding;
    TPDFType1Decoder decoder;
    decoder.LoadCFF(font.Build());
    TPdxGlyphNames names;
    decoder.GetEncodingNames(names);
    TPdxGlyphNames expected;
    expected.fill(".notdef");
    for (const auto& [code, name] : row.named) expected[static_cast<size_t>(code)] = name;
    EXPECT_EQ(names, expected) << row.why;
  }
}

// An expert font reaches its small capitals, old-style figures and
// superiors through the predefined Expert encoding's codes.
TEST(PdxCFF, PredefinedEncodingsNameTheCodes) {
  // StandardEncoding's full table, fetched once, so the StandardEncoding row can be compared code
  // by code.
  TPdxGlyphNames standard;
  GetEncodingGlyphNames(TPdxEncodingType::Standard, standard);
  const struct {
    int predefined;
    size_t code;
    const char* name;
    const char* why;
  } rows[] = {
      {0, 65, "A", "StandardEncoding"},
      {0, 0xA1, "exclamdown", "StandardEncoding above 127"},
      {1, 97, "Asmall", "Expert: small capitals at the lower-case codes"},
      {1, 48, "zerooldstyle", "Expert: old-style figures"},
      {1, 65, "asuperior", "Expert: superiors"},
      {1, 64, ".notdef", "a code Expert leaves out"},
      {1, 0xFF, "Ydieresissmall", "Expert's last code"},
  };
  // The names come from the predefined encoding itself, not from the font's glyphs. The Expert
  // rows get names such as Asmall even though the font holds only .notdef, A and B.
  for (const auto& row : rows) {
    orvtest::TCFFFont font = ThreeGlyphs();
    font.PredefinedEncoding = row.predefined;
    TPDFType1Decoder decoder;
    decoder.LoadCFF(font.Build());
    TPdxGlyphNames names;
    decoder.GetEncodingNames(names);
    EXPECT_EQ(names[row.code], row.name) << row.why;
    if (row.predefined == 0) {
      EXPECT_EQ(names, standard) << "StandardEncoding throughout";
    }
  }
}

// SID 391 is the first SID past the standard strings, so both Top DICT entries in the prefix name
// the ExtraStrings entry, whose unbalanced parenthesis must not swallow later entries. The
// FontMatrix and the charstrings that follow still take effect.
TEST(PdxCFF, ParenthesesInADictStringLeaveTheLaterEntries) {
  orvtest::TCFFFont font = ThreeGlyphs();
  font.ExtraStrings = {"Copyright (c) 2026 Orvandel (Test"};
  font.TopDictPrefix = orvtest::DictInteger(391) + "\x01" + orvtest::DictInteger(391) + "\x0c" + std::string(1, '\0');
  font.FontMatrix = {0.0005, 0, 0, 0.0005, 0, 0};
  TPDFType1Decoder decoder;
  decoder.LoadCFF(font.Build());
  EXPECT_EQ(decoder.GlyphNames(), (std::vector<std::string>{".notdef", "A", "B"}));
  EXPECT_DOUBLE_EQ(decoder.GetGlyphScale(), 0.5);
  // The decoder starts every command list with hsbw, here with zero side bearing and width.
  decoder.GetCommands("A");
  EXPECT_EQ(decoder.CommandsText(), "hsbw(0,0) rmoveto(0,0) rlineto(10,0) endchar");
}

// CIDs 0, 5, 7 and 9; FDSelect format 3 gives GID 1 the first font
// dictionary and GIDs 2 and 3 the entry fd23.
orvtest::TCFFFont CIDFont(uint8_t fd23) {
  orvtest::TCFFFont font;
  font.CIDKeyed = true;
  font.Glyphs = {{"0", "endchar"},
                 {"5", "0 0 rmoveto -107 callsubr endchar"},
                 {"7", "0 0 rmoveto -107 callsubr endchar"},
                 {"9", "1 1 rmoveto -107 callsubr endchar"}};
  font.FontDictSubrs = {{"1 0 rlineto return"}, {"0 1 rlineto return"}};
  font.FDSelectData = std::string("\x03\x00\x02\x00\x00\x00\x00\x02", 8) + static_cast<char>(fd23) +
                      std::string("\x00\x04", 2);
  return font;
}

// Draws one glyph and returns its commands as text. Each call draws again, so the text always
// belongs to the name given.
std::string Draw(TPDFType1Decoder& decoder, const std::string& name) {
  decoder.GetCommands(name);
  return decoder.CommandsText();
}

// CID 5 is GID 1 in dictionary 0 and draws (1,0). CID 7 is GID 2 in dictionary 1 and draws (0,1).
// GID:3 is the fourth glyph, CID 9, which moves to (1,1) first.
TEST(PdxCFF, CIDKeyedGlyphsUseTheirFontDictionarysSubroutines) {
  TPDFType1Decoder decoder;
  decoder.LoadCFF(CIDFont(1).Build());
  EXPECT_TRUE(decoder.IsCIDKeyed());
  EXPECT_EQ(decoder.GlyphNames(), (std::vector<std::string>{"CID:0", "CID:5", "CID:7", "CID:9"}));
  EXPECT_EQ(Draw(decoder, "CID:5"), "hsbw(0,0) rmoveto(0,0) rlineto(1,0) endchar");
  EXPECT_EQ(Draw(decoder, "CID:7"), "hsbw(0,0) rmoveto(0,0) rlineto(0,1) endchar");
  EXPECT_EQ(Draw(decoder, "GID:7"), "hsbw(0,0) rmoveto(0,0) rlineto(0,1) endchar") << "GID: finds the CID first";
  EXPECT_EQ(Draw(decoder, "GID:3"), "hsbw(0,0) rmoveto(1,1) rlineto(0,1) endchar") << "then the glyph index";
}

// Dictionaries 2 and 200 both lie past the two-entry FDArray. CID 7 loses its subroutine and draws
// only its move, while CID 5 in dictionary 0 is unchanged.
TEST(PdxCFF, FDSelectBeyondTheFDArrayFindsNoSubroutines) {
  for (const uint8_t fd : {2, 200}) {
    TPDFType1Decoder decoder;
    decoder.LoadCFF(CIDFont(fd).Build());
    EXPECT_EQ(Draw(decoder, "CID:5"), "hsbw(0,0) rmoveto(0,0) rlineto(1,0) endchar");
    EXPECT_EQ(Draw(decoder, "CID:7"), "hsbw(0,0) rmoveto(0,0) endchar") << "font dictionary " << int(fd);
  }
}

// With SharePrivate, every one of the 256 font DICTs points at the same Private DICT and so at the
// same 2000 long subroutines. Copying the subroutines for each dictionary would multiply the
// output far past the input. The loader stops once its copies reach the input size times
// kCFFReadBudgetPerByte, so the first dictionaries are filled and the last gets nothing.
TEST(PdxCFF, ProgramsCopyAtMostABudgetOfTheirSize) {
  orvtest::TCFFFont font = CIDFont(1);
  // Only dictionary 0's list is filled. The next checks show that dictionary 1 reads the same
  // Subrs through the shared Private DICT.
  font.FontDictSubrs.assign(256, {});
  font.FontDictSubrs[0].assign(2000, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 rlineto return");
  font.SharePrivate = true;
  const std::string cff = font.Build();
  TCFFProgram program;
  ASSERT_TRUE(ReadCFFProgram(cff, program));
  ASSERT_EQ(program.FontDictSubrs.size(), 256u);
  EXPECT_EQ(program.FontDictSubrs[0].size(), 2000u);
  EXPECT_EQ(program.FontDictSubrs[1].size(), 2000u) << "a second font DICT reads the shared Subrs too";
  int64_t copied = 0;
  for (const auto& subrs : program.FontDictSubrs)
    for (const std::string& subr : subrs) copied += static_cast<int64_t>(subr.size()) + 1;
  EXPECT_LE(copied, static_cast<int64_t>(cff.size()) * limits::kCFFReadBudgetPerByte);
  EXPECT_TRUE(program.FontDictSubrs.back().empty()) << "not 256 copies of the one INDEX";
}

// In the cmap range 0x0410 to 0x0411, the first code maps to glyph 1, so U+0411 maps to glyph 2,
// which is B. A bare program resolves U+ names only through glyph-name lookup, and an unresolved
// name draws only the opening hsbw.
TEST(PdxCFF, OpenTypeWrapperLoadsTheSameProgramAndMapsUnicode) {
  const std::string cff = ThreeGlyphs().Build();
  const std::string cmap = orvtest::CmapTable({{{3, 1}, {{0x0410, 0x0411, 1}}}});
  const std::string otf = orvtest::BuildSfnt({{"CFF ", cff}, {"cmap", cmap}}, kOpenTypeVersion);
  TPDFType1Decoder bare, wrapped;
  ASSERT_TRUE(bare.LoadCFF(cff));
  ASSERT_TRUE(wrapped.LoadCFF(otf));
  EXPECT_EQ(bare.GlyphNames(), wrapped.GlyphNames());
  EXPECT_EQ(bare.CharStrings(), wrapped.CharStrings());
  EXPECT_EQ(Draw(wrapped, "U+0411"), Draw(wrapped, "B")) << "through the cmap";
  EXPECT_EQ(Draw(bare, "U+0041"), Draw(bare, "A")) << "through the glyph list";
  EXPECT_EQ(Draw(bare, "U+0411"), "hsbw(0,0)") << "a bare program has no cmap";
  TPDFType1Decoder noTable;
  // An sfnt without a CFF table fails to load and leaves no glyph names.
  EXPECT_FALSE(noTable.LoadCFF(orvtest::BuildSfnt({{"cmap", cmap}}, kOpenTypeVersion)));
  EXPECT_TRUE(noTable.GlyphNames().empty());
  // A head table is checked only for its units per em. 1000 loads, while 0 and 16385 make the
  // whole load fail.
  for (const auto& [units, loads] : {std::pair{1000u, true}, {0u, false}, {16385u, false}}) {
    TPDFType1Decoder withHead;
    EXPECT_EQ(withHead.LoadCFF(orvtest::BuildSfnt({{"CFF ", cff}, {"head", orvtest::HeadTable(units)}}, kOpenTypeVersion)),
              loads)
        << units << " units per em: a font engine refuses a head outside 16 to 16384";
  }
}

// A collection of OpenType faces gives the program of the face named, else
// of its first.
TEST(PdxCFF, CollectionsOfOpenTypeFacesLoadTheNamedFace) {
  // The first face, named Other, has four glyphs and the second, named Wanted, has three. An empty
  // or unknown name falls back to the first face, so those rows expect four glyphs.
  orvtest::TCFFFont other = ThreeGlyphs();
  other.Glyphs.push_back({"C", "endchar"});
  const auto face = [](const std::string& cff, const std::string& name) {
    return orvtest::BuildSfnt({{"CFF ", cff}, {"name", orvtest::NameTable(name)}}, kOpenTypeVersion);
  };
  const std::string collection =
      orvtest::BuildCollection({face(other.Build(), "Other"), face(ThreeGlyphs().Build(), "Wanted")});
  for (const auto& [name, glyphs] : {std::pair{"Wanted", 3u}, {"", 4u}, {"Missing", 4u}}) {
    TPDFType1Decoder decoder;
    ASSERT_TRUE(decoder.LoadCFF(collection, name)) << name;
    EXPECT_EQ(decoder.GlyphNames().size(), glyphs) << "face named \"" << name << "\"";
  }
}

// LoadCFFObject runs the stream's filter before parsing. Here that is ASCIIHexDecode, for which
// the closing > marks the end of the data.
TEST(PdxCFF, FontFile3StreamsLoadAfterTheirFilters) {
  const std::string cff = ThreeGlyphs().Build();
  std::string hex;
  // Each byte becomes two uppercase hex digits, high nibble first.
  for (const unsigned char c : cff) hex += "0123456789ABCDEF"[c >> 4], hex += "0123456789ABCDEF"[c & 15];
  orvtest::ObjectFixture objects;
  TPDFType1Decoder decoder;
  EXPECT_TRUE(decoder.LoadCFFObject(*objects.Stream("<< /Subtype /Type1C /Filter /ASCIIHexDecode >>", hex + ">")));
  EXPECT_EQ(decoder.GlyphNames(), (std::vector<std::string>{".notdef", "A", "B"}));
}

// Every prefix of the program, from empty to one byte short, must report success, and every name
// the prefix yields must draw without fault. The test does not check how many glyphs each prefix
// gives.
TEST(PdxCFF, TruncatedProgramsLoadWhatTheyHold) {
  const std::string cff = CIDFont(1).Build();
  for (size_t cut = 0; cut < cff.size(); ++cut) {
    TPDFType1Decoder decoder;
    EXPECT_TRUE(decoder.LoadCFF(std::string_view(cff).substr(0, cut)));
    for (const std::string& name : decoder.GlyphNames()) decoder.GetCommands(name);
  }
}

// DICT numbers are reals of any size: offsets, sizes and ids beyond the
// 64-bit range point nowhere instead of being undefined.
TEST(PdxCFF, HugeDictNumbersPointNowhere) {
  const std::string huge = orvtest::DictReal(1e30), hugeNegative = orvtest::DictReal(-1e30);
  const std::vector<std::string> threeNames = {".notdef", "A", "B"};
  const std::vector<std::string> cids = {"CID:0", "CID:5", "CID:7", "CID:9"};
  const struct {
    bool cid;
    std::string suffix;
    std::vector<std::string> names;
    const char* why;
  } rows[] = {
      {false, huge + "\x11", {}, "CharStrings far past the end"},
      {false, hugeNegative + "\x11", {}, "CharStrings far before the start"},
      {false, huge + "\x0f", {".notdef", ".notdef", ".notdef"}, "a charset far past the end names nothing"},
      {false, hugeNegative + "\x0f", {".notdef", "space", "exclam"}, "a negative charset id reads as ISOAdobe"},
      {false, huge + "\x10", threeNames, "an encoding far past the end"},
      {false, huge + huge + "\x12", threeNames, "a Private DICT of a huge size at a huge offset"},
      {false, orvtest::DictInteger(6) + huge + "\x12", threeNames, "a Private DICT at a huge offset"},
      {true, huge + "\x0c\x25", cids, "an FDSelect far past the end"},
      {true, huge + "\x0c\x24", cids, "an FDArray far past the end"},
  };
  for (const auto& row : rows) {
    orvtest::TCFFFont font = row.cid ? CIDFont(1) : ThreeGlyphs();
    // A local subroutine gives each font a Private DICT, which the Private DICT rows then move out
    // of reach.
    font.LocalSubrs = {"1 0 rlineto return"};
    font.TopDictSuffix = row.suffix;
    TCFFProgram program;
    ASSERT_TRUE(ReadCFFProgram(font.Build(), program)) << row.why;
    EXPECT_EQ(program.GlyphNames, row.names) << row.why;
    TPDFType1Decoder decoder;
    decoder.LoadCFF(font.Build());
    for (const std::string& name : decoder.GlyphNames()) decoder.GetCommands(name);
  }
}

// The Subrs offset counts from the Private DICT: a huge one must not
// overflow the sum. The Private DICT here is a String INDEX entry.
TEST(PdxCFF, HugeSubrsOffsetFindsNoSubroutines) {
  const std::string privateDict = orvtest::DictReal(1e30) + "\x13";
  orvtest::TCFFFont font = ThreeGlyphs();
  font.ExtraStrings = {privateDict};
  const auto privateEntry = [&](int32_t offset) {
    return orvtest::DictInteger(static_cast<int32_t>(privateDict.size())) + orvtest::DictInteger(offset) + "\x12";
  };
  font.TopDictSuffix = privateEntry(0);
  const size_t at = font.Build().find(privateDict);
  ASSERT_NE(at, std::string::npos);
  font.TopDictSuffix = privateEntry(static_cast<int32_t>(at));  // the same size, so the layout stays
  TCFFProgram program;
  ASSERT_TRUE(ReadCFFProgram(font.Build(), program));
  EXPECT_EQ(program.GlyphNames, (std::vector<std::string>{".notdef", "A", "B"}));
  EXPECT_TRUE(program.LocalSubrs.empty());
}

// ReplayFuzzInputs returns how many stored inputs it ran. Requiring at least three makes an empty
// or misplaced input directory fail instead of passing with nothing run.
TEST(PdxCFF, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxCFF", PdxCFFFuzzOne), 3);
}

}  // namespace
}  // namespace orv::pdx
