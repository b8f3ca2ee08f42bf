/*
 * Tests the font objects that TovPDFont::CreateFont builds from font dictionaries: the class and
 * kind chosen by /Subtype, descriptor values, widths, encodings, glyph names and ToUnicode maps,
 * and how GetNextChar turns show-string codes into text, code, advance and width. Make parses
 * dictionary text with pctest::ParseObject and hands it to CreateFont with no document and no
 * resources. ParsedFont keeps the parsed object alive next to the font. CharOf decodes one
 * character at a position. The fuzz target is compiled in under another name so that its stored
 * inputs can be replayed here.
 */
#include "PDFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "PD8bitFont.h"
#include "PDCIDFont.h"
#include "PDCMap.h"
#include "PDDictionary.h"
#include "FuzzReplay.h"
#include "PDObjectText.h"
#include "PageRunner.h"
#include "PdfFixture.h"

// Renaming LLVMFuzzerTestOneInput before the include gives the fuzz source's entry point the name
// PDFontFuzzOne, which the replay test below passes to ReplayFuzzInputs.
#define LLVMFuzzerTestOneInput PDFontFuzzOne
#include "../../fuzz/PDFont_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

using namespace std::string_view_literals;

// font is declared after object, so it is destroyed first, while the dictionary it was made from
// still exists.
struct ParsedFont {
  std::unique_ptr<TovPDBaseObject> object;
  std::unique_ptr<TovPDFont> font;
};

ParsedFont Make(std::string_view text) {
  ParsedFont parsed;
  parsed.object = pctest::ParseObject(text);
  // The cast takes the parsed text to be a dictionary, which every test here passes. The document
  // and resources arguments are null and the font's resource name is F1.
  parsed.font = TovPDFont::CreateFont(nullptr, nullptr, "F1", static_cast<TovPDDictionary*>(parsed.object.get()));
  return parsed;
}

// The show string's characters are its codes, one byte each here.
TovPDCharInfo CharOf(const TovPDFont& font, std::u16string_view text, size_t pos = 0) {
  TovPDCharInfo info;
  // Each UTF-16 unit is copied into one UTF-32 unit, so u"\x00\x01" stands for the two bytes of a
  // two-byte code. The decoded character's advance tells how many units it used.
  font.GetNextChar(std::u32string(text.begin(), text.end()), pos, info);
  return info;
}

TEST(PDFont, FactoryChoosesClassAndKindBySubtype) {
  // MMType1 is taken as Type1, and a /FontFile3 under TrueType still gives TrueType. A bare
  // CIDFontType2, a missing /Subtype and a numeric /Subtype all give a font of kind Unknown.
  const std::pair<std::string_view, TovPDFontKind> cases[] = {
      {"<< /Type /Font /Subtype /MMType1 /BaseFont /X >>", TovPDFontKind::Type1},
      {"<< /Type /Font /Subtype /Type3 >>", TovPDFontKind::Type3},
      {"<< /Type /Font /Subtype /CIDFontType2 >>", TovPDFontKind::Unknown},
      {"<< /Type /Font /Subtype /TrueType /FontDescriptor << /FontFile3 9 0 R >> >>", TovPDFontKind::TrueType},
      {"<< /Type /Font /BaseFont /Helvetica >>", TovPDFontKind::Unknown},
      {"<< /Type /Font /Subtype 1 >>", TovPDFontKind::Unknown},
  };
  for (const auto& [text, kind] : cases) {
    auto parsed = Make(text);
    // CreateFont must return a font in every case, even when the subtype is unknown or malformed.
    ASSERT_TRUE(parsed.font) << text;
    EXPECT_EQ(parsed.font->GetKind(), kind) << text;
  }
}

TEST(PDFont, DescriptorValues) {
  // Embed state 2 needs both a six-letter subset tag (ABCDEF+) and a font program. A positive
  // Descent of 250 reads as −0.25 in em units, and a zero Ascent is replaced by 0.95. MissingWidth
  // 250.5 is cut to 250, and Flags 32 lacks the serif bit of value 2.
  auto parsed = Make("<< /Subtype /TrueType /BaseFont /ABCDEF+Foo /FontDescriptor << /Flags 32 /Descent 250 "
                     "/Ascent 0 /MissingWidth 250.5 /FontFile2 7 0 R >> >>");
  const TovPDFont& font = *parsed.font;
  EXPECT_EQ(font.GetEmbedState(), 2);
  EXPECT_DOUBLE_EQ(font.GetDescent(), -0.25);
  EXPECT_DOUBLE_EQ(font.GetAscent(), 0.95);
  EXPECT_EQ(font.GetMissingWidth(), 250);
  EXPECT_FALSE(font.IsSerif());

  // Embed states seen here: 0 for a subset name without a program, 1 for a program without a valid
  // tag, 2 for both.
  auto plain = Make("<< /Subtype /TrueType /BaseFont /ABCDEF+Foo >>");
  EXPECT_EQ(plain.font->GetEmbedState(), 0) << "a subset name without a program";
  EXPECT_TRUE(plain.font->IsSerif()) << "Flags default to 2";
  // ABCDE+ has only five letters before the plus, so the name is not a subset tag and the program
  // alone gives state 1.
  EXPECT_EQ(Make("<< /Subtype /TrueType /BaseFont /ABCDE+Foo /FontDescriptor << /FontFile2 7 0 R >> >>")
                .font->GetEmbedState(),
            1)
      << "a plus sign elsewhere is not a subset tag";
}

TEST(PD8bitFont, StandardFontsTakeAliasMetricsAndEncoding) {
  // The standard name Helvetica becomes the base font Arial, takes Standard encoding, and gets
  // built-in widths in em units: 'a' is 0.556. Code 0 reads −0.001, a value the test fixes.
  auto helvetica = Make("<< /Subtype /Type1 /BaseFont /Helvetica >>");
  const auto& font = static_cast<const TovPD8bitFont&>(*helvetica.font);
  EXPECT_EQ(font.GetBaseFont(), "Arial");
  EXPECT_TRUE(font.GetHasEncoding());
  EXPECT_DOUBLE_EQ(font.GetWidth('a'), 0.556);
  EXPECT_DOUBLE_EQ(font.GetWidth(0), -0.001);
  EXPECT_EQ(CharOf(font, u"a").text, std::u16string(1, 'a'));
  // A base name with a comma style such as Arial,Bold still finds 0.556 for 'a'.
  EXPECT_DOUBLE_EQ(Make("<< /Subtype /Type1 /BaseFont /Arial,Bold >>").font->GetWidth('a'), 0.556);
}

TEST(PD8bitFont, EncodingsDifferencesAndWidths) {
  // A TrueType font without /Encoding has no encoding, so code 0x92 comes back as the unit 0x92
  // unchanged.
  auto trueType = Make("<< /Subtype /TrueType /BaseFont /Foo >>");
  EXPECT_FALSE(static_cast<const TovPD8bitFont&>(*trueType.font).GetHasEncoding());
  EXPECT_EQ(CharOf(*trueType.font, u"\x92").text, std::u16string(1, 0x92)) << "no encoding: the byte itself";

  // Differences [65 /B 300 /x /y] renames code 65 to B, while code 66 keeps Standard's B. The run
  // starting at 300 lies past every one-byte code, and the font is still built.
  auto differences = Make("<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /B 300 /x /y] >> >>");
  const auto& diff = static_cast<const TovPD8bitFont&>(*differences.font);
  EXPECT_EQ(diff.GetGlyphName(65), "B");
  EXPECT_EQ(diff.GetGlyphName(66), "B") << "Standard's own name stays";
  EXPECT_EQ(CharOf(diff, u"A").text, std::u16string(1, 'B'));

  // Without /LastChar, code 32 gets width 0.0 rather than the 500 in /Widths, and the font counts
  // as fixed-pitch.
  auto noLast = Make("<< /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /Widths [500 600] >>");
  EXPECT_TRUE(noLast.font->IsFixedPitch());
  EXPECT_DOUBLE_EQ(noLast.font->GetWidth(32), 0.0);

  // Three equal widths for codes 32 to 34 make the font fixed-pitch; one different width in the
  // middle makes it not.
  auto fixed = Make("<< /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /LastChar 34 /Widths [600 600 600] >>");
  EXPECT_TRUE(fixed.font->IsFixedPitch());
  auto varied = Make("<< /Subtype /TrueType /BaseFont /Foo /FirstChar 32 /LastChar 34 /Widths [600 500 600] >>");
  EXPECT_FALSE(varied.font->IsFixedPitch());

  // A Type3 width is scaled by /FontMatrix: 50 × 0.01 = 0.5.
  auto type3 = Make("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 65 /LastChar 65 /Widths [50] >>");
  EXPECT_DOUBLE_EQ(type3.font->GetWidth(65), 0.5);

  // With no /Widths and a descriptor name ending in -Bold, the width of 'a' comes from Times-Bold:
  // 0.5.
  auto bold = Make("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /FontName /Foo-Bold >> >>");
  EXPECT_DOUBLE_EQ(bold.font->GetWidth('a'), 0.5) << "Times-Bold stands in";
}

TEST(PD8bitFont, SymbolAndDingbatsNames) {
  // A Symbol font's codes go through its glyph names: they are not
  // Windows-1252 letters ("á" and "ñ" for groff's angle brackets).
  struct {
    // Each case gives a font dictionary, a show-string unit, the text expected for it and the
    // reason.
    const char* font;
    char16_t code;
    char16_t expected;
    const char* why;
  } cases[] = {
      {"<< /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences [97 /alpha] >> >>", u'a', u'\u03B1',
       "a /Differences name"},
      {"<< /Subtype /Type1 /BaseFont /Symbol >>", u'a', u'\u03B1', "the Symbol font's own encoding"},
      {"<< /Subtype /Type1 /BaseFont /Symbol /Encoding << /BaseEncoding /WinAnsiEncoding "
       "/Differences [225 /angleleft 241 /angleright] >> >>",
       u'\u00E1', u'\u2329', "groff's left angle bracket"},
      {"<< /Subtype /Type1 /BaseFont /Symbol /Encoding << /Differences [65 /notaglyph] >> >>", u'A', u'A',
       "a name without a character keeps the code"},
  };
  // The WinAnsi-based case passes 0xE1 as the unit for code 225, which Differences renames
  // /angleleft, so it must decode as U+2329 rather than as the WinAnsi letter.
  for (const auto& c : cases) {
    auto symbol = Make(c.font);
    ASSERT_TRUE(symbol.font) << c.why;
    EXPECT_EQ(CharOf(*symbol.font, std::u16string(1, c.code)).text, std::u16string(1, c.expected)) << c.why;
  }
  auto dingbats = Make("<< /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding << /Differences [32 /space] >> >>");
  // For ZapfDingbats, even a /space entry decodes to one U+0000 unit, not to a space.
  EXPECT_EQ(CharOf(*dingbats.font, u" ").text, std::u16string(1, 0));
}

// Names outside the glyph list follow its specification's conventions, in
// every kind of simple font that takes its text from glyph names: a
// subsetter's uniXXXX names, oldstyle figures and small capitals by their
// suffixes, ligatures joined with underscores (all their letters).
TEST(PD8bitFont, GlyphNamesOfTheNamingConventionsGiveTheirText) {
  // Three simple-font kinds, two embedded subsets and one Type3, share one case list, so each
  // naming rule is checked in every kind.
  const std::string kinds[] = {
      "/Subtype /Type1 /BaseFont /ABCDEF+LinLibertine /FontDescriptor << /Flags 32 /FontFile 9 0 R >>",
      "/Subtype /TrueType /BaseFont /ABCDEF+Gentium /FontDescriptor << /Flags 32 /FontFile2 9 0 R >>",
      "/Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0]",
  };
  // Each name is placed at code 49, the character '1', and decoding that code must give the
  // expected text.
  const struct {
    const char* name;
    std::u16string expected;
    const char* why;
  } cases[] = {
      {"uniFB01", u"fi", "a ligature by its code point: its letters"},
      {"uni0053", u"S", "a letter by its code point"},
      {"uni00410308", u"A\u0308", "several code points"},
      {"one.os", u"1", "an oldstyle figure"},
      {"a.sc", u"a", "a small capital"},
      {"f_f_i", u"ffi", "a ligature of listed names"},
      {"T_h", u"Th", "a discretionary ligature"},
      {"f_i.alt", u"fi", "a suffixed ligature"},
      {"u1D400", u"\U0001D400", "a character past the 16-bit plane"},
      {"Lcommaaccent_uni20AC0308_u1040C.alternate", u"\u013B\u20AC\u0308\U0001040C",
       "the specification's own example"},
  };
  for (const std::string& kind : kinds) {
    for (const auto& c : cases) {
      // Differences [49 /name] overrides only code 49, so CharOf on u"1" reads exactly the glyph
      // name under test.
      auto parsed = Make("<< " + kind + " /Encoding << /Differences [49 /" + c.name + "] >> >>");
      ASSERT_TRUE(parsed.font) << kind;
      EXPECT_EQ(CharOf(*parsed.font, u"1").text, c.expected) << kind << ": " << c.name << ": " << c.why;
    }
  }
}

TEST(PD8bitFont, ToUnicodeMapDecidesTheCharacter) {
  // A subset written with codes from 1, no /Encoding and a ToUnicode map.
  auto parsed = Make(
      "<< /Subtype /TrueType /BaseFont /ABCDEF+LiberationSerif /FirstChar 0 /LastChar 2 /Widths [0 500 600] "
      "/FontDescriptor << /Flags 4 /FontFile2 9 0 R >> /ToUnicode << /Length 70 >>\nstream\n"
      "2 beginbfchar <01> <0048> <02> <00E9> endbfchar                       \nendstream >>"sv);
  ASSERT_TRUE(parsed.font);
  // Decoding from position 0 reads only code 01: the text is H and the code is 1.
  auto first = CharOf(*parsed.font, u"\x01\x02");
  EXPECT_EQ(first.text, std::u16string(1, u'H'));
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(CharOf(*parsed.font, u"\x01\x02", 1).text, std::u16string(1, 0xE9));
  // Code 02's width is 600 / 1000 = 0.6 from /Widths, read through the same decoded character.
  EXPECT_DOUBLE_EQ(CharOf(*parsed.font, u"\x01\x02", 1).width, 0.6);
}

TEST(PD8bitFont, Type3CodesAreTextThroughToUnicodeGlyphNamesNumberedNamesOrTheCode) {
  // The cases show the order of sources for Type3 text: the ToUnicode map, then a name the glyph
  // list knows, then the number in an aNN name, and last the code itself. At code 65, /a72 gives H
  // because the name's number wins. /a7, /g7 and a number past Unicode all leave the code. At code
  // 1, a control character, a name that gives no text yields empty text.
  const struct {
    const char* font;
    char16_t code;
    std::u16string expected;
    const char* why;
  } cases[] = {
      {"/Encoding << /Differences [1 /g7] >> /ToUnicode << /Length 40 >>\nstream\n"
       "1 beginbfchar <01> <0041> endbfchar  \nendstream",
       1, u"A", "the ToUnicode map first"},
      {"/Encoding << /Differences [1 /eacute] >>", 1, u"\u00E9", "a name the glyph list knows"},
      {"/Encoding << /Differences [65 /a65 /a66] >>", 65, u"A", "TeX's bitmap fonts number their glyphs by code"},
      {"/Encoding << /Differences [233 /a233] >>", 233, u"\u00E9", "an accented letter of a bitmap font"},
      {"/Encoding << /Differences [65 /a72] >>", 65, u"H", "the number in the name before the code"},
      {"/Encoding << /Differences [65 /a7] >>", 65, u"A", "a number that is no character leaves the code"},
      {"/Encoding << /Differences [65 /g7] >>", 65, u"A", "a name that gives no text leaves the code"},
      {"/Encoding << /Differences [65 /a99999999999] >>", 65, u"A", "a number past Unicode leaves the code"},
      {"/Encoding << /Differences [66 /B] >>", 65, u"A", "no name for the code at all: the code"},
      {"/Encoding << /Differences [1 /g7] >>", 1, u"", "a control code and a name without text: no text"},
      {"/Encoding << /Differences [1 /a3] >>", 1, u"", "a number and a code that are both control characters"},
  };
  for (const auto& c : cases) {
    // Every case shares a FontMatrix of 0.001, so only its own /Encoding and /ToUnicode differ.
    auto parsed = Make("<< /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] " + std::string(c.font) + " >>");
    ASSERT_TRUE(parsed.font) << c.why;
    EXPECT_EQ(CharOf(*parsed.font, std::u16string(1, c.code)).text, c.expected) << c.why;
  }
}

TEST(PD8bitFont, Type3EmIsJudgedFromLetterWidthsAndTheMatrixAspect) {
  // In these cases the em equals twice the letters' width in text space times the matrix's height
  // over its width. For example 25 × 0.01 × 2 = 0.5, and 500 × 0.001 × 2 × (0.002 / 0.001) = 2.0.
  // A font whose only width is zero falls back to 1.0.
  const struct {
    const char* font;
    double em;
    const char* why;
  } cases[] = {
      {"/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 97 /LastChar 98 /Widths [500 500] "
       "/Encoding << /Differences [97 /a /b] >>",
       1.0, "letters half an em wide in the usual glyph space"},
      {"/FontMatrix [0.01 0 0 0.01 0 0] /FirstChar 97 /LastChar 99 /Widths [25 25 400] "
       "/Encoding << /Differences [97 /a /b /g9] >>",
       0.5, "the letters decide, not the unnamed wide glyph"},
      {"/FontMatrix [0.001 0 0 0.002 0 0] /FirstChar 1 /LastChar 1 /Widths [500] /Encoding << /Differences [1 /g1] >>",
       2.0, "no letters: every width; a matrix twice as tall as wide"},
      {"/FontMatrix [0.001 0 0 0.001 0 0] /FirstChar 1 /LastChar 1 /Widths [0] /Encoding << /Differences [1 /g1] >>",
       1.0, "no glyph with a width: as other fonts"},
  };
  for (const auto& c : cases) {
    auto parsed = Make("<< /Subtype /Type3 " + std::string(c.font) + " >>");
    ASSERT_TRUE(parsed.font) << c.why;
    EXPECT_DOUBLE_EQ(static_cast<TovPD8bitFont&>(*parsed.font).GetEmScale(), c.em) << c.why;
  }
  // A standard font without a Type3 matrix keeps an em scale of 1.0.
  auto helvetica = Make("<< /Subtype /Type1 /BaseFont /Helvetica >>");
  EXPECT_DOUBLE_EQ(static_cast<TovPD8bitFont&>(*helvetica.font).GetEmScale(), 1.0);
}

TEST(PDCIDFont, IdentityWidthsAndToUnicode) {
  // /W [1 [500 600] 10 20 300] gives CID 1 = 0.5, CID 2 = 0.6 and CIDs 10 to 20 = 0.3. Any other
  // CID gets 1.0, because a non-integer /DW of 750.5 is ignored.
  auto parsed = Make(
      "<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 750.5 "
      "/W [1 [500 600] 10 20 300] /FontDescriptor << /FontFile2 9 0 R >> >>] "
      "/ToUnicode << /Length 40 >>\nstream\n1 beginbfchar <0001> <0041> endbfchar  \nendstream >>"sv);
  ASSERT_TRUE(parsed.font);
  const TovPDFont& font = *parsed.font;
  EXPECT_TRUE(font.IsCIDFont());
  EXPECT_DOUBLE_EQ(font.GetWidth(2), 0.6);
  EXPECT_DOUBLE_EQ(font.GetWidth(15), 0.3);
  EXPECT_DOUBLE_EQ(font.GetWidth(99), 1.0) << "a real /DW is ignored";
  // With Identity-H, the two units 00 01 form one code: the advance is 2, the CID is 1, the text A
  // comes from ToUnicode, and the width 0.5 comes from /W.
  auto info = CharOf(font, u"\x00\x01"sv);
  EXPECT_EQ(info.advance, 2);
  EXPECT_EQ(info.code, 1);
  EXPECT_EQ(info.text, std::u16string(1, 'A'));
  EXPECT_DOUBLE_EQ(info.width, 0.5);
}

// CIDs are 16-bit: a /W entry reaching past 0..65535 keeps the CIDs inside
// and leaves the rest out, where a count past INT32_MAX overflowed and a cast
// wrapped widths onto other CIDs.
TEST(PDCIDFont, WidthsPastSixteenBitsAreLeftOut) {
  // Worked bounds: [-2 [100 200 300]] covers CIDs −2, −1 and 0, so CID 0 gets 300. [65530 70000
  // 300] keeps 65530 to 65535, and 4464 is 70000 − 65536, the CID a wrapped end would reach. [-5 3
  // 300] keeps 0 to 3.
  const struct {
    const char* widths;
    uint16_t cid;
    double width;
    const char* why;
  } cases[] = {
      {"[2147483647 [500 600]]", 65535, 1.0, "a list starting past the CIDs names none"},
      {"[99999999999 [500 600]]", 65535, 1.0, "a start past 32 bits reads as INT32_MAX"},
      {"[65535 [500 600]]", 65535, 0.5, "the last CID keeps its width"},
      {"[65535 [500 600]]", 0, 1.0, "the width after the last CID does not wrap to CID 0"},
      {"[-2 [100 200 300]]", 0, 0.3, "a list starting below 0 counts from its start"},
      {"[-2 [100 200 300]]", 65534, 1.0, "a negative CID does not wrap to the top"},
      {"[65530 70000 300]", 65535, 0.3, "a range past the CIDs keeps those inside"},
      {"[65530 70000 300]", 4464, 1.0, "nor wraps its end onto low CIDs"},
      {"[-5 3 300]", 2, 0.3, "a range starting below 0 keeps CIDs from 0"},
  };
  for (const auto& c : cases) {
    auto parsed = Make(
        "<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /W " +
        std::string(c.widths) + " >>] >>");
    ASSERT_TRUE(parsed.font) << c.why;
    EXPECT_DOUBLE_EQ(parsed.font->GetWidth(c.cid), c.width) << c.widths << ": " << c.why;
  }
}

// A CMap may give a CID past 16 bits, or none (-1): decoded from a show
// string such a CID has the default width, not that of the CID its low 16
// bits name.
TEST(PDCIDFont, CMapCIDsPastSixteenBitsTakeTheDefaultWidth) {
  // The CID ranges send code 01 to 65536, 02 to 131071, 03 to 0 and 04 to 65535. Codes 10 and 11
  // start at 2147483647, so code 11 would need 2147483648, which does not fit and gives no CID.
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 1 begincodespacerange <0000> <FFFF> "
      "endcodespacerange 5 begincidrange <0001> <0001> 65536 <0002> <0002> 131071 <0003> <0003> 0 "
      "<0004> <0004> 65535 <0010> <0011> 2147483647 endcidrange endcmap";
  // /W [0 [500] 65535 [700]] gives widths only to CID 0 (0.5) and CID 65535 (0.7). 65536 and
  // 131071 have those two as their low 16 bits, so cutting them to 16 bits would wrongly give 0.5
  // or 0.7.
  auto parsed = Make("<< /Subtype /Type0 /BaseFont /F /Encoding << /Length " + std::to_string(cmap.size()) +
                     " >>\nstream\n" + cmap +
                     "\nendstream /DescendantFonts [<< /Subtype /CIDFontType2 /CIDSystemInfo << /Registry (Adobe) "
                     "/Ordering (Identity) /Supplement 0 >> /W [0 [500] 65535 [700]] >>] >>");
  ASSERT_TRUE(parsed.font);
  const struct {
    char16_t code;
    double width;
    const char* why;
  } cases[] = {
      {0x01, 1.0, "CID 65536, not CID 0"},
      {0x02, 1.0, "CID 131071, not CID 65535"},
      {0x10, 1.0, "CID 2147483647, not CID 65535"},
      {0x11, 1.0, "no CID (-1), not CID 65535"},
      {0x03, 0.5, "CID 0 has its width"},
      {0x04, 0.7, "so has CID 65535"},
  };
  // A CMap program's code is one unit of the show string.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CharOf(*parsed.font, std::u16string(1, c.code)).width, c.width) << c.why;
}

TEST(PDFont, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // The stored PDFont inputs run through PDFontFuzzOne, and the count ReplayFuzzInputs returns
  // must be at least 3.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PDFont", PDFontFuzzOne), 3);
}

TEST(PDCIDFont, GlyphMapKeepsTheCodeForText) {
  // The CIDToGIDMap stream holds two big-endian entries, CID 0 to glyph 7 and CID 1 to glyph 9, so
  // CID 2 lies past the map's end.
  auto parsed = Make(
      "<< /Subtype /Type0 /BaseFont /F /Encoding /Identity-H /DescendantFonts [<< /Subtype /CIDFontType2 "
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
      "/CIDToGIDMap << /Length 4 >>\nstream\n\x00\x07\x00\x09\nendstream >>] >>"sv);
  ASSERT_TRUE(parsed.font);
  EXPECT_EQ(CharOf(*parsed.font, u"\x00\x02"sv).text, std::u16string(1, 2)) << "past the map's end: no list error";
  // Without ToUnicode the text is the CID, 1, not the glyph index 9 the map gives.
  EXPECT_EQ(CharOf(*parsed.font, u"\x00\x01"sv).text, std::u16string(1, 1)) << "the glyph index is not text";
}

// An Adobe-Japan1 descendant whose /W gives CID 264 = 0.3 and CID 842 = 0.5; it has no font
// program unless descendant supplies one.
ParsedFont JapaneseFont(std::string_view encoding, std::string_view descendant = "/Subtype /CIDFontType0") {
  return Make("<< /Subtype /Type0 /Encoding /" + std::string(encoding) + " /DescendantFonts [<< " +
              std::string(descendant) + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >>"
              " /W [264 [300] 842 [500]] >>] >>");
}

TEST(PDCIDFont, UnknownNamedCMapGivesNoCharacters) {
  auto parsed = JapaneseFont("Unknown-RKSJ-H");
  TovPDCharInfo info;
  // For a CMap name that is not known, GetNextChar returns false with empty text, yet its advance
  // of 1 still lets a caller step past one unit.
  EXPECT_FALSE(parsed.font->GetNextChar(U"ab", 0, info));
  EXPECT_TRUE(info.text.empty());
  EXPECT_EQ(info.advance, 1);
}

// The installed CMaps (poppler-data) serve a document that names no CMap
// folder: a predefined CMap's codes become CIDs, and the collection's
// Unicode companion gives their text, with a program embedded or not; the
// width stays the CID's.
TEST(PDCIDFont, InstalledCMapsGiveCIDsAndTheirText) {
  // Skips when the Adobe-Japan1 Unicode companion is not under kInstalledCMapFolder.
  if (!std::filesystem::exists(std::filesystem::path(kInstalledCMapFolder) / "Adobe-Japan1" / "Adobe-Japan1-UCS2"))
    GTEST_SKIP() << "poppler-data is not installed";
  const std::string embedded = "/Subtype /CIDFontType2 /FontDescriptor << /FontFile2 9 0 R >>";
  // ParsedFont holds unique_ptr members and cannot be copied, so the loop below takes each case by
  // reference.
  struct {
    ParsedFont parsed;
    std::u16string_view code;
    std::u16string text;
    double width;
    const char* why;
  } cases[] = {
      {JapaneseFont("90ms-RKSJ-H"), u"\x829F", u"\u3041", 0.5, "Shift-JIS 829F is CID 842, small hiragana a"},
      {JapaneseFont("90ms-RKSJ-H"), u"A", u"A", 0.3, "a one-byte code of the same CMap, CID 264"},
      {JapaneseFont("Identity-H"), u"\x03\x4A", u"\u3041", 0.5, "Identity-H: the code is the CID"},
      {JapaneseFont("Identity-H", embedded), u"\x03\x4A", u"\u3041", 0.5, "an embedded program changes nothing"},
      {JapaneseFont("Identity-H"), u"\xFF\xF0", u"", 1.0, "a CID the companion leaves out is no text"},
  };
  // Each case checks both the text from the collection's companion and the width from /W, which
  // stays tied to the CID.
  for (auto& c : cases) {
    ASSERT_TRUE(c.parsed.font) << c.why;
    TovPDCharInfo info = CharOf(*c.parsed.font, c.code);
    EXPECT_EQ(info.text, c.text) << c.why;
    EXPECT_DOUBLE_EQ(info.width, c.width) << c.why;
  }
}

// Objects 5 to 7 are appended by MakeSimplePdf: F1 is a plain Helvetica, while F2 points its
// ToUnicode at a JBIG2Decode stream of four junk bytes.
TEST(PDFontResources, ADamagedFontLeavesTheOtherFontsOfItsPage) {
  // F2's ToUnicode stream cannot be decoded, so making F2 fails.
  const std::string extra =
      "5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n"
      "6 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Courier /ToUnicode 7 0 R >>\nendobj\n"
      "7 0 obj\n<< /Length 4 /Filter /JBIG2Decode >>\nstream\nxxxx\nendstream\nendobj\n";
  // The content string shows A in F1, then switches to F2 within the same text object to show B.
  pctest::LoadedPdf pdf(orvtest::MakeSimplePdf("BT /F1 12 Tf 72 700 Td (A) Tj /F2 12 Tf (B) Tj ET",
                                               "<< /Font << /F1 5 0 R /F2 6 0 R >> >>", extra),
                        false);
  pctest::RecordingDevice device(true);
  pdf.Render(device);
  auto chars = pctest::Only(device.Lines(), {"DrawChar"});
  ASSERT_FALSE(chars.empty());
  // The first DrawChar must carry 65, the code of A in F1, so F2 failing does not take F1 with it;
  // whether B is drawn is not checked.
  EXPECT_NE(chars.front().find("65"), std::string::npos) << chars.front();
}

}  // namespace
}  // namespace orv
