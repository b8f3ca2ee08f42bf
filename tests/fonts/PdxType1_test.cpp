/*
 * Tests the Type 1 decoder through four stages: split a font program into its parts, read the
 * cleartext font dictionary and encoding, read the private part, then turn one glyph's charstring
 * into typed operations. Most tests build a font with the test builder and load it through
 * LoadFont, which runs split, cleartext and private parsing in that order. They then compare the
 * decoder's CommandsText for glyph "g" with expected text. Other tests check the run-depth and
 * per-glyph operation caps from Limits.h, lookup by name or "GID:" index, lengths read through
 * OnLookupObject, and the tokenizer's use of the font's own procedure names. A last test replays
 * stored fuzz inputs through the fuzz entry point compiled into this file.
 */
#include "PdxType1.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Limits.h"
#include "PdxStructure.h"
#include "TestPaths.h"
#include "FuzzReplay.h"
#include "Type1Builder.h"

// Renaming the fuzz entry point before including its source lets the replay test at the end call
// it as PdxType1FuzzOne; the macro is undefined right after so nothing else is renamed.
#define LLVMFuzzerTestOneInput PdxType1FuzzOne
#include "../../fuzz/PdxType1_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {


// Returns a decoder that has been through every stage, split first since both parses follow it;
// only the split's result is checked, and the tests read the parse results from the decoder's
// state.
std::unique_ptr<TPDFType1Decoder> LoadFont(const orvtest::TType1Font& font) {
  auto decoder = std::make_unique<TPDFType1Decoder>();
  const auto program = font.Build();
  // EXPECT rather than ASSERT, so a failed split is recorded but the decoder is still parsed and
  // returned to the caller.
  EXPECT_TRUE(decoder->SplitFontData(program.Data, program.Length1, program.Length2, program.Length3));
  decoder->ParseCleartext();
  decoder->ParsePrivate();
  return decoder;
}

// Glyph "g" holds the charstring under test. "A" and "acute" give the seac rows a base and an
// accent to run, and the standard subroutines are the ones the flex row calls by number.
orvtest::TType1Font OneGlyphFont(const std::string& text) {
  orvtest::TType1Font font;
  font.LenIV = -1;
  font.Subrs = orvtest::StandardType1Subrs();
  font.Glyphs = {{"g", text},
                 {"A", "50 600 hsbw 0 0 rmoveto 250 700 rlineto endchar"},
                 {"acute", "20 333 hsbw 80 600 rmoveto endchar"}};
  return font;
}

// Each row pairs a charstring for "g" with the expected CommandsText and the reason printed on
// failure. Numbers print with six significant digits, so "1 3 div" shows as 0.333333.
TEST(PdxType1, CharstringsBecomeTypedOperations) {
  const struct {
    const char* charstring;
    const char* commands;
    const char* why;
  } rows[] = {
      {"0 108 -108 1132 -1132 100000 rrcurveto", "rrcurveto(0,108,-108,1132,-1132,100000)",
       "one-byte, two-byte positive and negative and five-byte numbers"},
      {"50 500 hsbw 10 20 rmoveto 100 0 rlineto closepath endchar",
       "hsbw(50,500) rmoveto(10,20) rlineto(100,0) closepath endchar", "operators take their operands"},
      {"0 500 hsbw 10 20 rmoveto rlineto 5 5 rlineto endchar",
       "hsbw(0,500) rmoveto(10,20) rlineto(0,0) rlineto(5,5) endchar",
       "an operand underflow reads 0 and leaves what was drawn"},
      {"1 3 div 0 hsbw 7 0 div 0 rmoveto", "hsbw(0.333333,0) rmoveto(0,0)", "div, and div by 0 gives 0"},
      {"1 2 3 4 5 6 hstem3 10 20 rmoveto", "hint rmoveto(10,20)", "hstem3's operands do not reach the next operator"},
      {"10 vmoveto 20 hmoveto 30 hlineto 40 vlineto", "rmoveto(0,10) rmoveto(20,0) rlineto(30,0) rlineto(0,40)",
       "the one-axis moves and lines"},
      {"1 2 3 4 vhcurveto 5 6 7 8 hvcurveto", "rrcurveto(0,1,2,3,4,0) rrcurveto(5,0,6,7,0,8)",
       "the one-axis curves"},
      {"30 700 hsbw 0 0 rmoveto 1 callsubr -300 0 rmoveto 2 callsubr -100 0 rmoveto 2 callsubr -100 -20 rmoveto "
       "2 callsubr -100 0 rmoveto 2 callsubr -100 0 rmoveto 2 callsubr -100 20 rmoveto 2 callsubr -100 0 rmoveto "
       "2 callsubr 50 -870 0 0 callsubr closepath",
       "hsbw(30,700) rmoveto(0,0) flex(-300,0,-100,0,-100,-20,-100,0,-100,0,-100,20,-100,0) "
       "setcurrentpoint(-870,0) closepath",
       "seven flex moves become one flex, its end point the current point"},
      {"30 10 600 0 sbw 5 3 setcurrentpoint", "sbw(30,10,600,0) setcurrentpoint(5,3)", "sbw and setcurrentpoint"},
      {"40 700 hsbw 30 160 80 65 194 seac",
       "hsbw(40,700) hsbw(50,600) rmoveto(0,0) rlineto(250,700) endchar seac(30,160,80) hsbw(20,333) "
       "rmoveto(80,600) endchar",
       "seac runs the base, then the accent"},
      {"40 700 hsbw 30 160 80 65 1 seac", "hsbw(40,700)", "seac with a code StandardEncoding leaves unnamed"},
      {"0 500 hsbw -2147483648 -1 div callsubr 5 5 rmoveto", "hsbw(0,500) rmoveto(5,5)",
       "a subroutine number past 32 bits names none"},
  };
  // Every row, damaged or not, expects BuildType1Commands to succeed; damage only shortens or
  // zeroes what is drawn.
  for (const auto& row : rows) {
    // A fresh decoder per row, so no operand stack or drawn state carries from one row to the
    // next.
    auto decoder = LoadFont(OneGlyphFont(row.charstring));
    EXPECT_TRUE(decoder->BuildType1Commands("g")) << row.why;
    EXPECT_EQ(decoder->CommandsText(), row.commands) << row.why;
  }
}

// Counts the operations of one kind in a decoded glyph; the cap tests use it to count drawn lines
// and endchars.
int CountKind(const TType1Ops& ops, TType1OpKind kind) {
  return static_cast<int>(std::count_if(ops.begin(), ops.end(), [&](const TType1Op& op) { return op.Kind == kind; }));
}

TEST(PdxType1, NestedRunsStopAtTheDepthCap) {
  orvtest::TType1Font font = OneGlyphFont("0 500 hsbw 0 0 rmoveto 4 callsubr endchar");
  // Subroutine k draws one line and calls k + 1, a chain of 26 appended subroutines. The run-depth
  // cap, not the end of the chain, has to stop it for the count below to hold.
  for (int k = 4; k < 30; ++k) font.Subrs.push_back("1 0 rlineto " + std::to_string(k + 1) + " callsubr return");
  auto decoder = LoadFont(font);
  decoder->BuildType1Commands("g");
  // The glyph is the first run; each subroutine adds one line.
  EXPECT_EQ(CountKind(decoder->Commands(), TType1OpKind::RLineTo), limits::kMaxType1RunDepth - 1);
  // The glyph's own endchar still runs once the nested calls are cut off, so exactly one is
  // expected.
  EXPECT_EQ(CountKind(decoder->Commands(), TType1OpKind::EndChar), 1);
}

// One subroutine draws 100 lines and then calls itself twice, so each level doubles the work. The
// depth cap alone would still allow far more lines than the per-glyph budget.
TEST(PdxType1, OperationsPerGlyphAreBudgeted) {
  std::string body;
  for (int k = 0; k < 100; ++k) body += "1 0 rlineto ";
  orvtest::TType1Font font = OneGlyphFont("0 500 hsbw 0 0 rmoveto 4 callsubr endchar");
  font.Subrs.push_back(body + "4 callsubr 4 callsubr return");  // doubles at every level
  auto decoder = LoadFont(font);
  decoder->BuildType1Commands("g");
  const int lines = CountKind(decoder->Commands(), TType1OpKind::RLineTo);
  EXPECT_GT(lines, 0);
  // The factor 3 charges each line's two operands and its operator against the budget; at least
  // one line must survive, so the budget trims rather than discards the glyph.
  EXPECT_LE(lines * 3, limits::kMaxType1OpsPerGlyph);
}

// Rows give a glyph name, whether the font has it, and the reason. "GID:" names are looked up as
// an index into the charstrings.
TEST(PdxType1, GlyphNamesByNumber) {
  const struct {
    const char* name;
    bool found;
    const char* why;
  } rows[] = {
      {"A", true, "a glyph name"},
      {"GID:1", true, "a charstring index"},
      {"GID:x", false, "a GID that is not a number is not found"},
      {"GID:", false, "an empty number"},
      {"GID:99999999999999999999", false, "a number beyond every index"},
      {"GID:-1", false, "a negative index"},
      {"B", false, "a name the font lacks"},
  };
  // One decoder for all rows, so the second DrawGlyph of each row can use what an earlier draw
  // left behind.
  auto decoder = LoadFont(OneGlyphFont("0 500 hsbw endchar"));
  TCountingCanvas canvas;
  for (const auto& row : rows) {
    // An empty charstring from GetCharString stands for "not found", and DrawGlyph at the identity
    // matrix must agree with it.
    EXPECT_EQ(!decoder->GetCharString(row.name).empty(), row.found) << row.why;
    EXPECT_EQ(decoder->DrawGlyph(canvas, {1, 0, 0, 1, 0, 0}, 0, 0, row.name), row.found) << row.why;
    // A draw at a second matrix is expected to report true for every row, found or not.
    EXPECT_TRUE(decoder->DrawGlyph(canvas, {2, 0, 0, 2, 0, 0}, 0, 0, row.name)) << "cached: " << row.why;
  }
}

TEST(PdxType1, FontFileParts) {
  orvtest::TType1Font font = OneGlyphFont("0 500 hsbw endchar");
  // The encoding sets only codes 65 and 32 after the .notdef loop; code 66 is left at .notdef for
  // the check at the end of the loop.
  font.EncodingText = "256 array 0 1 255 {1 index exch /.notdef put} for dup 65 /A put dup 32 /space put readonly";
  // A lenIV of 0 stated in the font must come back from the private part unchanged in every case
  // below.
  font.LenIV = 0;
  const auto program = font.Build();
  // Lengths that do not fit the data, or none, leave the split to "eexec"
  // and the trailing zeros; the encrypted part starts after "eexec" and its
  // line end wherever the first length puts it.
  const struct {
    int64_t length1, length2, length3;
    const char* why;
  } cases[] = {
      {program.Length1, program.Length2, program.Length3, "the stated lengths"},
      {program.Length1 - 1, program.Length2 + 1, program.Length3, "a first length without the line end"},
      {program.Length1 + 1, program.Length2 - 1, program.Length3, "a first length past the line end"},
      {program.Length1, program.Length2 + 10, program.Length3, "data shorter than the stated lengths"},
      {0, program.Length2, program.Length3, "no first length"},
      {163312838540, 163312838540, 163312838540, "lengths far past the data"},
  };
  for (const auto& row : cases) {
    TPDFType1Decoder decoder;
    // Every length set, including those that are off by one or far past the data, must still
    // split.
    ASSERT_TRUE(decoder.SplitFontData(program.Data, row.length1, row.length2, row.length3)) << row.why;
    decoder.ParseCleartext();
    decoder.ParsePrivate();
    EXPECT_EQ(decoder.LenIV(), 0) << row.why;
    // The glyph order is the font's charstring order, the same whichever lengths were given.
    EXPECT_EQ(decoder.GlyphNames(), (std::vector<std::string>{"g", "A", "acute"})) << row.why;
    TPdxGlyphNames names;
    decoder.GetEncodingNames(names);
    EXPECT_EQ(names[65], "A") << row.why;
    EXPECT_EQ(names[32], "space") << row.why;
    EXPECT_EQ(names[66], ".notdef") << "a code the font's array leaves unset: " << row.why;
  }
  TPDFType1Decoder decoder;
  // Ten bytes hold no "eexec" and no lengths are given, so there is nothing to split at.
  EXPECT_FALSE(decoder.SplitFontData(program.Data.substr(0, 10), 0, 0, 0)) << "no eexec to split at";
}

// A cleartext as font tools write it: the font directory test first, a
// nested /FontInfo, a procedure for the box and an encoding built by "put".
constexpr char kCleartext[] =
    "%!PS-AdobeFont-1.0: Test 001.000\n%%Title: Test\n"
    "FontDirectory/Test known{/Test findfont dup/UniqueID known{dup/UniqueID get 4000000 eq exch/FontType get 1 eq "
    "and}{pop false}ifelse{save true}{false}ifelse}{false}ifelse\n"
    "12 dict begin\n/FontInfo 2 dict dup begin\n/FullName (Test Font) readonly def\n/ItalicAngle -12.5 def\n"
    "end readonly def\n/FontName /Test def\n/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
    "/FontBBox{-10 -20 1000 900}readonly def\n"
    "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /A put\ndup 97 /a put\nreadonly def\n"
    "currentdict end\ncurrentfile eexec\n";

// An empty cleartext is not cut from the data: the decoder keeps none.
bool LoadCleartext(TPDFType1Decoder& decoder, const std::string& cleartext) {
  // The nine bytes of "encrypted" match the Length2 of 9 passed below, with Length3 of 0.
  const std::string data = cleartext + "encrypted";
  EXPECT_EQ(decoder.SplitFontData(data, static_cast<int64_t>(cleartext.size()), 9, 0), !cleartext.empty());
  // The result is ParseCleartext's; the damage tests expect false when no font dictionary is
  // found.
  return decoder.ParseCleartext();
}

TEST(PdxType1, CleartextIsReadAsTheFontDictionary) {
  TPDFType1Decoder decoder;
  ASSERT_TRUE(LoadCleartext(decoder, kCleartext));
  TPDFDictionary& font = decoder.FontDictionary();
  // Six entries are expected: FontInfo, FontName, PaintType, FontMatrix, FontBBox and Encoding,
  // one for each def in kCleartext.
  EXPECT_EQ(font.GetCount(), 6) << "the font directory test and its size before dict leave nothing: "
                                << font.ToText();
  auto* info = PdxCast<TPDFDictionary>(font.GetValue("FontInfo"));
  ASSERT_NE(info, nullptr) << "dict begin ... end is a dictionary inside";
  auto* fullName = PdxCast<TPDFString>(info->GetValue("FullName"));
  ASSERT_NE(fullName, nullptr);
  EXPECT_EQ(fullName->Value, "Test Font");
  auto* angle = PdxCast<TPDFNumeric>(info->GetValue("ItalicAngle"));
  ASSERT_NE(angle, nullptr);
  EXPECT_EQ(angle->Value, -12.5);
  auto* name = PdxCast<TPDFName>(font.GetValue("FontName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->Value, "Test");
  auto* box = PdxCast<TPDFArray>(font.GetValue("FontBBox"));
  ASSERT_NE(box, nullptr) << "a procedure is an array";
  EXPECT_EQ(box->GetCount(), 4);
  auto* encoding = PdxCast<TPDFArray>(font.GetValue("Encoding"));
  ASSERT_NE(encoding, nullptr);
  // Only the two "put"s are kept, flattened as 65 /A 97 /a into four entries; the .notdef loop
  // adds none.
  EXPECT_EQ(encoding->GetCount(), 4) << "code and name pairs: " << encoding->ToText();
  TPdxGlyphNames names;
  decoder.GetEncodingNames(names);
  EXPECT_EQ(names[65], "A");
  EXPECT_EQ(names[97], "a");
  // Code 66 gets .notdef from GetEncodingNames even though the stored array has no entry for it.
  EXPECT_EQ(names[66], ".notdef");
}

// Each row gives a cleartext, whether a dictionary should be found, and the name expected at code
// 65. Without a dictionary the encoding falls back to standard, so 65 is still "A".
TEST(PdxType1, CleartextEncodingsAndDamage) {
  struct Row {
    std::string cleartext;
    bool dictionary;
    const char* code65;
    const char* why;
  };
  const Row rows[] = {
      {"11 dict begin /FontName /S def /Encoding StandardEncoding def currentdict end currentfile eexec", true, "A",
       "the standard encoding by name"},
      {"11 dict begin /Encoding 256 array dup 65 /Aring put readonly def end", true, "Aring", "an array without a loop"},
      {"not a font at all", false, "A", "no dictionary: the encoding stays standard"},
      {"", false, "A", "nothing"},
  };
  for (const Row& row : rows) {
    TPDFType1Decoder decoder;
    EXPECT_EQ(LoadCleartext(decoder, row.cleartext), row.dictionary) << row.why;
    TPdxGlyphNames names;
    decoder.GetEncodingNames(names);
    EXPECT_EQ(names[65], row.code65) << row.why;
    if (!row.dictionary) {
      // A cleartext without a dictionary must leave the font dictionary empty, not partly filled.
      EXPECT_EQ(decoder.FontDictionary().GetCount(), 0) << row.why;
    }
  }
  TPDFType1Decoder decoder;
  // By-name StandardEncoding is stored as a name in the dictionary; the first row shows
  // GetEncodingNames still maps it to names.
  ASSERT_TRUE(LoadCleartext(decoder, "11 dict begin /Encoding StandardEncoding def end"));
  auto* encoding = PdxCast<TPDFName>(decoder.FontDictionary().GetValue("Encoding"));
  ASSERT_NE(encoding, nullptr);
  EXPECT_EQ(encoding->Value, "StandardEncoding");
}

// The FontInfo entries producers write before the matrix: whatever they
// hold, the matrix after them still counts.
TEST(PdxType1, CleartextReadsOnPastDictionariesStringsAndStrayDelimiters) {
  struct Row {
    const char* entries;
    const char* value;  // of /Kept
    const char* why;
  };
  const Row rows[] = {
      {"/Kept << /T <0054> /Inner << >> >> def", "<< /T <0054> /Inner << >> >>", "dictionary literals"},
      {"/Kept <4f72 76> readonly def", "<4F7276>", "a hexadecimal string"},
      {"/Kept <~:NCU~> readonly def", "<4F7276>", "an ASCII85 string"},
      {"/Stray 2 > ) def /Kept 1 def", "1", "stray delimiters are passed over"},
  };
  for (const Row& row : rows) {
    TPDFType1Decoder decoder;
    EXPECT_TRUE(LoadCleartext(decoder, std::string("11 dict begin /FontInfo 3 dict dup begin ") + row.entries +
                                           " end readonly def /FontMatrix [0.00048828 0 0 0.00048828 0 0] "
                                           "readonly def currentdict end currentfile eexec\n"))
        << row.why;
    // The expected scale is the matrix's first entry times 1000: 0.00048828 × 1000 = 0.48828. It
    // is only right if parsing got past the FontInfo entries.
    EXPECT_DOUBLE_EQ(decoder.GetGlyphScale(), 0.48828) << row.why << ": " << decoder.FontDictionary().ToText();
    auto* info = PdxCast<TPDFDictionary>(decoder.FontDictionary().GetValue("FontInfo"));
    TPDFObject* kept = info ? info->GetValue("Kept") : nullptr;
    std::string text = kept ? kept->ToText() : "(none)";
    // ToText may break lines and end with spaces; newlines become spaces and trailing spaces are
    // cut before comparing.
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_EQ(text, row.value) << row.why;
  }
}

// FindObject returns a direct object as it is and sends an indirect reference to OnLookupObject;
// with no callback set, a reference resolves to null.
TEST(PdxType1, ReferencesResolveThroughTheLookup) {
  TPDFStructure structure;
  TPDFType1Decoder decoder;
  TPDFNumeric* number = structure.NewNumeric(3);
  EXPECT_EQ(decoder.FindObject(number), number) << "a direct object is itself";
  TPDFIndRef* reference = structure.NewIndRef(7, 0);
  EXPECT_EQ(decoder.FindObject(reference), nullptr) << "no document and no lookup";
  const std::string cleartext = "11 dict begin end ";
  TPDFNumeric* length1 = structure.NewNumeric(static_cast<double>(cleartext.size()));
  // The callback answers only for this reference, so any other lookup during the split would get
  // null.
  decoder.OnLookupObject = [&](TPDFObject* object) -> TPDFObject* { return object == reference ? length1 : nullptr; };
  EXPECT_EQ(decoder.FindObject(reference), length1);
  TPDFStream* stream = structure.NewStream(cleartext + "encrypted", false);
  // Length1 is set as the reference, so the split can only find the 18-byte cleartext through the
  // lookup.
  stream->Dictionary->SetValue("Length1", reference);
  stream->Dictionary->SetValue("Length2", structure.NewNumeric(9));
  stream->Dictionary->SetValue("Length3", structure.NewNumeric(0));
  EXPECT_TRUE(decoder.SplitFontFile(*stream)) << "Length1 read through the lookup";
  EXPECT_TRUE(decoder.ParseCleartext());
}

TEST(PdxType1, HugeStreamLengthsSplitNothing) {
  TPDFStructure structure;
  const std::string cleartext = "11 dict begin end ";
  // A length of ±1e30 cannot describe the data, and both signs must make SplitFontFile fail rather
  // than split.
  for (const double huge : {1e30, -1e30}) {
    TPDFType1Decoder decoder;
    TPDFStream* stream = structure.NewStream(cleartext + "encrypted", false);
    stream->Dictionary->SetValue("Length1", structure.NewNumeric(static_cast<double>(cleartext.size())));
    stream->Dictionary->SetValue("Length2", structure.NewNumeric(huge));
    stream->Dictionary->SetValue("Length3", structure.NewNumeric(huge));
    EXPECT_FALSE(decoder.SplitFontFile(*stream)) << huge;
  }
}

TEST(PdxType1, TokenizerFollowsTheFontsProcedureNames) {
  TPDFType1Decoder decoder;
  // The font binds "-|" to a procedure that reads a counted run of bytes, "|-" to def and "|" to
  // put. The tokenizer has to learn those bindings from the definitions.
  const std::string text =
      "/Private 5 dict dup begin /-|{string currentfile exch readstring pop}def /|-{def}def /|{put}def "
      "/Subrs 6 array dup 5 3 -| abc | |- /CharStrings 1 dict dup begin /a 2 -| xy |- end";
  const auto tokens = decoder.Tokenize(text);
  // std::find returns the first "-|" token, which the test expects to be the one in the glyph's
  // entry.
  const auto rd = std::find(tokens.begin(), tokens.end(), "-|");
  ASSERT_NE(rd, tokens.end());
  // Two tokens back is the glyph name, with its byte count between them. The token after the
  // procedure name is the two counted bytes, kept as one token.
  EXPECT_EQ(rd[-2], "/a");
  EXPECT_EQ(rd[1], "xy");
}

TEST(PdxType1, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // At least two stored seeds and regressions must be found and run through the fuzz entry point
  // without a fault.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxType1", PdxType1FuzzOne), 2);
}

}  // namespace
}  // namespace orv::pdx
