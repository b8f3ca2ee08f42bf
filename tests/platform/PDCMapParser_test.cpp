/*
 * Tests the CMap program parser and its PostScript tokenizer. Each case builds a fresh parser from
 * a short program held in a memory stream, then queries it. Lookup gives an int32 value, with -1
 * meaning unmapped. LookupText gives an optional UTF-16 string, with nullopt meaning unmapped.
 * CodeLength gives how many input bytes form one code under the code-space ranges. The tokenizer
 * tests feed raw text straight to TovPSTokenizer and collect tokens until NextToken returns false.
 */
#include "PDCMapParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "FuzzReplay.h"
#include "Limits.h"
#include "Streams.h"

// Renaming the fuzz entry point lets the fuzz source be compiled into this test binary and called
// as an ordinary function.
#define LLVMFuzzerTestOneInput PDCMapParserFuzzOne
#include "../../fuzz/PDCMapParser_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

// The stream is destroyed at return, so the parser must have read everything it keeps during
// construction.
TovPDCMapParser ParseProgram(std::string_view program) {
  TMemoryStream stream(program);
  return TovPDCMapParser(stream);
}

struct LookupCase {
  const char* program;
  uint32_t code;
  int32_t expected;
  const char* why;
};

TEST(PDCMapParser, LookupsFollowTheMappingSections) {
  // Worked values: the range <0000>-<00FF> with base 0x20 maps 65 to 0x20 + 65 = 0x61. In the
  // array case, 17 is 0x11, the second code, so it maps to 0x42 = 66. In the surrogate case,
  // 0xD800DC01 is one past the range start, so it maps to 5 + 1 = 6. A start of INT32_MAX plus 1
  // would overflow, so it yields -1.
  const LookupCase cases[] = {
      {"1 beginbfchar <41> <0041> endbfchar", 65, 65, "two-digit source"},
      {"1 beginbfchar <0041> <00410042> endbfchar", 65, 0x41, "a single value is the destination's first unit"},
      {"1 beginbfchar <0041> <> endbfchar", 65, -1, "an empty destination has no single value"},
      {"2 beginbfchar <41> <0061> <41> <0062> endbfchar", 65, 0x62, "the later entry wins"},
      {"1 beginbfrange <0000> <00FF> <0020> endbfrange 1 beginbfchar <41> <0058> endbfchar", 65, 0x58,
       "a single code beats a range"},
      {"1 beginbfrange <0000> <00FF> <0020> endbfrange", 65, 0x61, "range offset"},
      {"1 beginbfrange <0010> <0012> [<0041> <0042> <0043>] endbfrange", 17, 66, "array of destinations"},
      {"1 beginbfrange <0000> <0005> <00660069> endbfrange", 1, 0x67, "a range's single value counts up from its base's first unit"},
      {"1 begincidrange <0020> <007e> 1 endcidrange", 0x21, 2, "decimal CID start"},
      {"1 begincidchar <0003> 17 endcidchar", 3, 17, "decimal CID"},
      {"1 begincidchar <E697A5> 3284 endcidchar", 0xE697A5, 3284, "a code of three bytes read whole"},
      {"1 begincidchar <000065E5> 3284 endcidchar", 0x65E5, 3284, "a code of four bytes read whole"},
      {"1 begincidchar <0003> <00110022> endcidchar", 3, 0x11, "a hex CID keeps its first four digits"},
      {"1 begincidrange <0000> <00FF> <00010000> endcidrange", 2, 3, "so does a range's hex start"},
      {"2 beginbfchar <zz> <0041> <42> <0042> endbfchar", 0x42, 0x42, "a malformed entry is skipped, not fatal"},
      {"1 beginbfchar <41> <0041> endbfchar", 66, -1, "unmapped"},
      {"1 beginbfchar <41> <0041>", 65, 65, "no endcmap: read to the end of the data"},
      {"1 beginbfrange <7FFFFFFF> <FFFFFFFF> [<0041> <0042>] endbfrange", INT32_MAX, 0x41,
       "an array running past the largest code keeps the codes up to it"},
      {"1 beginbfrange <0000> <FFFFFFFF> <0041> endbfrange", 1, 0x42,
       "a range ending at the largest four-byte code holds the codes below it"},
      {"1 begincidrange <0000> <FFFF> 2147483647 endcidrange", 0, INT32_MAX, "the largest value"},
      {"1 begincidrange <0000> <FFFF> 2147483647 endcidrange", 1, -1, "a value counted past the largest is none"},
      {"1 begincidrange <80000000> <FFFFFFFF> 5 endcidrange", INT32_MAX, -1, "a code below the range"},
      {"1 begincidrange <D800DC00> <DBFFDFFF> 5 endcidrange", 0xD800DC01, 6,
       "a code past 31 bits: a UTF-16 surrogate pair, as UniJIS-UTF16-H maps them"},
      {"1 begincidchar <F0A0AE9F> 13706 endcidchar", 0xF0A0AE9F, 13706, "a four-byte UTF-8 code, as UniJIS-UTF8-H"},
  };
  // A new parser per case keeps earlier programs from affecting a lookup.
  for (const auto& c : cases) EXPECT_EQ(ParseProgram(c.program).Lookup(c.code), c.expected) << c.why;
}

struct TextCase {
  const char* program;
  uint32_t code;
  std::optional<std::u16string> expected;
  const char* why;
};

TEST(PDCMapParser, TextKeepsEveryUnitOfABfDestination) {
  // nullopt and an empty string are distinct results: the first is unmapped, the second is mapped
  // to no text.
  const TextCase cases[] = {
      {"1 beginbfchar <01> <00660069> endbfchar", 1, u"fi", "a ligature is its letters"},
      {"1 beginbfchar <01> <062d064e0628064a0628064a0020> endbfchar", 1, u"\u062d\u064e\u0628\u064a\u0628\u064a ",
       "one glyph for a whole word and its space"},
      {"1 beginbfchar <01> <> endbfchar", 1, u"", "an empty destination is no text, not unmapped"},
      {"1 beginbfchar <01> <D835DC00> endbfchar", 1, u"\U0001D400", "a surrogate pair stays whole"},
      {"1 beginbfchar <01> <41> endbfchar", 1, u"A", "a two-digit destination is one unit"},
      {"1 beginbfrange <01> <03> <00660069> endbfrange", 3, u"fk", "a range raises the last unit of its base"},
      {"1 beginbfrange <01> <03> <D835DC00> endbfrange", 2, u"\U0001D401", "and so the low surrogate"},
      {"1 beginbfrange <01> <03> [<0041> <> <00410042>] endbfrange", 3, u"AB", "array items are whole strings"},
      {"1 beginbfrange <01> <03> [<0041> <> <00410042>] endbfrange", 2, u"", "an empty array item"},
      {"1 beginbfrange <00> <FF> <0020> endbfrange 1 beginbfchar <41> <> endbfchar", 0x41, u"",
       "an empty single code still beats a range"},
      {"1 begincidrange <0020> <007e> 1 endcidrange", 0x21, u"\u0002", "a CID is one unit"},
      {"1 beginbfchar <01> <0041> endbfchar", 2, std::nullopt, "unmapped"},
      {"1 beginbfchar <01> <00zz> <02> <0042> endbfchar", 1, std::nullopt, "a malformed destination is skipped"},
      {"1 beginbfrange <00000000> <7FFFFFFF> <FFFF> endbfrange", INT32_MAX, u"\uFFFE",
       "a string's last unit counts up in 16 bits"},
      {"1 beginbfchar <D842DF9F> <D842DF9F> endbfchar", 0xD842DF9F, u"\U00020B9F", "a code past 31 bits"},
      {"1 beginbfrange <0000> <FFFF> 2147483647 endbfrange", 1, std::nullopt,
       "a number counted past the largest value is unmapped"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProgram(c.program).LookupText(c.code), c.expected) << c.why;
}

// A destination of 512 bytes, the most ISO 32000-1 allows, keeps every unit,
// as a single code's string and as an item of a range's array.
TEST(PDCMapParser, TheLongestDestinationKeepsItsWholeText) {
  std::u16string text;
  std::string hex;
  char unit[8];
  // Builds 256 units cycling through a to z, written as four hex digits each: 1024 digits, or 512
  // bytes.
  for (char16_t c = 0; c < 256; ++c) {
    text += static_cast<char16_t>(u'a' + c % 26);
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(text.back()));
    hex += unit;
  }
  EXPECT_EQ(ParseProgram("1 beginbfchar <01> <" + hex + "> endbfchar").LookupText(1), text);
  // Code 2 selects the second array item, so the long string must survive inside an array as well
  // as alone.
  EXPECT_EQ(ParseProgram("1 beginbfrange <01> <02> [<0041> <" + hex + ">] endbfrange").LookupText(2), text);
}

TEST(PDCMapParser, CodesAreAsLongAsTheCodeSpaceRangeTheyFallIn) {
  const TovPDCMapParser mixed = ParseProgram(
      "2 begincodespacerange <00> <80> <8140> <9FFC> endcodespacerange 1 begincidrange <00> <FF> 0 endcidrange");
  struct Case {
    std::string bytes;
    size_t length;
    const char* why;
  };
  // 0xA0 lies in neither range, so the shortest range length (1) is used. A lone 0x81 is above the
  // one-byte range but has no second byte, so it is also 1.
  const Case cases[] = {
      {"\x41\x42", 1, "a one-byte range holds 41"},
      {"\x81\x40", 2, "81 is in no one-byte range, 8140 in the two-byte one"},
      {"\xA0\x40", 1, "in no range: the shortest range's length"},
      {"\x81", 1, "a two-byte lead cut short"},
  };
  for (const Case& c : cases) EXPECT_EQ(mixed.CodeLength(c.bytes), c.length) << c.why;
  EXPECT_EQ(ParseProgram("1 begincodespacerange <0000> <FFFF> endcodespacerange").CodeLength("AB"), 2u);
  // Without any code-space range the length is 0, which callers can treat as unknown.
  EXPECT_EQ(ParseProgram("1 begincidrange <00> <FF> 0 endcidrange").CodeLength("AB"), 0u) << "no code space: unknown";
}

TEST(PDCMapParser, ReadsSystemInfoKeysButNotInlineDictionaries) {
  auto separate = ParseProgram("/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1) def "
                               "/Supplement 2 def end def /WMode 1 def");
  EXPECT_EQ(separate.GetRegistry(), "Adobe");
  EXPECT_EQ(separate.GetOrdering(), "Japan1");
  EXPECT_EQ(separate.GetWMode(), 1);
  auto inlined = ParseProgram("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def");
  // Only the dict-begin-def form is read; the << >> form leaves the registry empty.
  EXPECT_EQ(inlined.GetRegistry(), "");
}

// Among the seeds, ranges and arrays at the largest codes and values, which
// the sanitizer build checks for overflowing arithmetic.
TEST(PDCMapParser, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PDCMapParser", PDCMapParserFuzzOne), 3);
}

TEST(PSTokenizer, SplitsStringsHexAndRegularRuns) {
  // The input exercises a comment, an escaped parenthesis, hex with inner whitespace, delimiters
  // and a run longer than the token limit.
  TMemoryStream stream("% comment\n(a\\)b) <12 34> [/Name{x} " + std::string(limits::kMaxCMapToken + 10, 'q'));
  TovPSTokenizer tokenizer(stream);
  std::vector<std::string> tokens;
  std::string token;
  while (tokenizer.NextToken(token)) tokens.push_back(token);
  // Seven tokens: the comment gives none, and the overlong run gives a single truncated token with
  // its excess dropped.
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0], "(a\\)b)");
  // Whitespace inside hex brackets is removed from the token.
  EXPECT_EQ(tokens[1], "<1234>");
  EXPECT_EQ(tokens[2], "[");
  EXPECT_EQ(tokens[3], "/Name");
  // The opening brace is joined to the run after it, while the closing brace stands alone.
  EXPECT_EQ(tokens[4], "{x");
  EXPECT_EQ(tokens[5], "}");
  EXPECT_EQ(tokens[6].size(), limits::kMaxCMapToken);
}

TEST(PSTokenizer, AStringEndsAtItsFirstUnescapedParenthesis) {
  const struct {
    const char* text;
    const char* first;
    const char* why;
  } cases[] = {
      {R"((a\\)b))", R"((a\\))", "an escaped backslash escapes nothing after it"},
      {R"((a\\\\)b))", R"((a\\\\))", "two escaped backslashes"},
      {R"((a\\\)b))", R"((a\\\)b))", "the third backslash escapes the parenthesis"},
  };
  // Only the first token is checked, so it shows exactly where the string ended.
  for (const auto& c : cases) {
    TMemoryStream stream(c.text);
    TovPSTokenizer tokenizer(stream);
    std::string token;
    ASSERT_TRUE(tokenizer.NextToken(token)) << c.why;
    EXPECT_EQ(token, c.first) << c.why;
  }
}

}  // namespace
}  // namespace orv
