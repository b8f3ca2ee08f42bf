/*
 * Checks TovPDLexer token by token against expected token text. Most tests go through ShownTokens,
 * which lexes the whole input with objtest::LexAll and renders each token with objtest::Show.
 * Keywords appear as "cmd:…", names as "/…", literal strings as "(…)" and hex strings as "<…>".
 * One table of inputs covers comments, numbers, names, strings and error bytes, and each row
 * carries its reason for the failure message. Separate tests cover the keyword and string length
 * bounds, numeric saturation, repeated end of data and where SkipToNextLine leaves the position.
 */
#include "PDLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileStream.h"
#include "ObjectTestSupport.h"
#include "Limits.h"
#include "PDBaseObject.h"
#include "PDString.h"

namespace orv {
namespace {

// One lexing case: the input, every token it should give in Show form, and the reason printed when
// it does not.
struct LexCase {
  std::string input;
  std::vector<std::string> tokens;  // shown, without the final eof
  const char* why;
};

// Lexes all of the input and renders each token except the end-of-data one, so input holding only
// a comment gives an empty list.
std::vector<std::string> ShownTokens(const std::string& input) {
  std::vector<std::string> shown;
  for (auto& token : objtest::LexAll(input))
    if (!token->IsEOF()) shown.push_back(objtest::Show(token.get()));
  return shown;
}

// Worked example: "4294967292" is 2^32 − 4, so it reads as the signed word -4. In "1.2.3" the
// second point opens a new number, ".3", which shows as 0.3.
TEST(PDLexer, TokensFollowTheSyntaxAndItsTolerances) {
  const std::vector<LexCase> cases = {
      {"% only a comment", {}, "a comment running to the end is the end of input"},
      {"%c\r1%d\n2", {"1", "2"}, "comments end at CR or LF"},
      {"1.2.3", {"1.2", "0.3"}, "a second point starts a new number"},
      {"1.5-2", {"1.52"}, "a minus inside the fraction is ignored"},
      {".5 -.5 -3 007", {"0.5", "-0.5", "-3", "7"}, "leading point, sign and zeros"},
      {"4294967295 4294967292 2147483648", {"0", "-4", "-2147483648"},
       "the unsigned -1 is 0, other unsigned 32-bit words their signed value"},
      {"4294967296 99999999999 -2147483649 -4294967295", {"2147483647", "2147483647", "-2147483648", "-2147483648"},
       "past 32 bits an integer is the nearest limit"},
      {"1234567890123.5 3000000000.5 -3000000000.25", {"1234567890123.5", "3000000000.5", "-3000000000.25"},
       "a real keeps its whole part"},
      {"- 5", {"0", "5"}, "a lone minus is the integer 0"},
      {"12abc", {"12", "cmd:abc"}, "a number ends at the first non-digit"},
      {"+5 truex true false null", {"cmd:+5", "cmd:truex", "true", "false", "null"}, "keywords match exactly"},
      {"<48 65\n6C>", {"<48656C>"}, "hex strings drop white space, keep digits unconverted"},
      {"<4G>", {"<4G>"}, "non-digits stay in a hex string's text"},
      {"<< >> [ ]", {"cmd:<<", "cmd:>>", "cmd:[", "cmd:]"}, "delimiter tokens"},
      {") 1", {"error", "1"}, "a closing parenthesis is one error byte"},
      {"}1{", {"error", "1", "error"}, "braces are errors"},
      {">1", {"error", "1"}, "a lone > is an error and consumes only itself"},
      {"/A#20B /#23 /", {"/A B", "/#", "/"}, "names decode escapes; a bare slash is the empty name"},
      {"/Bad#zzName 1", {"/Bad#zzName", "1"}, "a malformed escape stays in the name"},
      {"/F#31 /#82l#82r /AB#", {"/F1", "/\x82l\x82r", "/AB#"}, "every escape is its byte; a # without two digits stays"},
      {"/A/B", {"/A", "/B"}, "a slash ends a name"},
      {"(a(b)c)", {"(a(b)c)"}, "balanced parentheses stay in the string"},
      {"(\\101\\53\\0053)", {"(A+\x05" "3)"}, "octal escapes take at most three digits"},
      {"(ab\\\ncd\\\r\nef\\\rgh)", {"(abcdefgh)"}, "a backslash before a line end joins the lines"},
      {"(\\n\\r\\t\\b\\f\\(\\)\\\\\\q)", {"(\n\r\t\b\f()\\q)"}, "named escapes; unknown escapes drop the backslash"},
      {"(a\r\nb)", {"(a\r\nb)"}, "unescaped line ends stay as they are"},
      {"(\\777)", {"(\xFF)"}, "octal codes keep their low 8 bits"},
      {"(open", {"(open)"}, "an unterminated string ends at the end of data"},
      {"(end\\", {"(end)"}, "a backslash at the end of data ends the string"},
  };
  // Each case reports its reason and its input, so a failing row can be found in the table.
  for (const LexCase& c : cases) EXPECT_EQ(ShownTokens(c.input), c.tokens) << c.why << ": " << c.input;
}

// 200 'k' and then 'x': the first token keeps 127 characters and the 128th is lost. The remaining
// 72 'k' and the 'x' form the second keyword.
TEST(PDLexer, LongKeywordsAreCutAt127Characters) {
  const std::string keyword(200, 'k');
  std::vector<std::string> tokens = ShownTokens(keyword + "x");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], "cmd:" + std::string(127, 'k'));
  // the 128th character is dropped, the 129th starts the next token
  EXPECT_EQ(tokens[1], "cmd:" + std::string(200 - 128, 'k') + "x");
}

// Names have no 127-character cut. Forty "word#20" groups make 280 written characters and decode
// to 200.
TEST(PDLexer, LongNamesAreReadWhole) {
  // Producers name fonts with phrases: 280 characters as written, 200 decoded.
  std::string written, decoded;
  // Each group is 7 characters written and 5 decoded, so the written name is longer than the
  // decoded one.
  for (int i = 0; i < 40; ++i) written += "word#20", decoded += "word ";
  const LexCase cases[] = {
      {"/" + std::string(200, 'n') + " 1", {"/" + std::string(200, 'n'), "1"}, "200 plain characters"},
      {"/" + written + "/F1", {"/" + decoded, "/F1"}, "escapes decoded after the whole name is read"},
  };
  for (const LexCase& c : cases) EXPECT_EQ(ShownTokens(c.input), c.tokens) << c.why;
}

// Sixty nines saturate to the largest 32-bit integer, and forty nines with ".5" show as 1 followed
// by forty zeros.
TEST(PDLexer, NumbersOfManyDigitsAreReadWholeOrSaturate) {
  // The digits are all consumed; a real keeps its size, and one past the
  // largest double stays finite.
  std::vector<std::string> tokens =
      ShownTokens(std::string(60, '9') + " 7 -" + std::string(40, '9') + ".5 " + std::string(400, '9') + ".0");
  ASSERT_EQ(tokens.size(), 4u);
  EXPECT_EQ(tokens[0], "2147483647");
  EXPECT_EQ(tokens[1], "7");
  EXPECT_EQ(tokens[2], "-1" + std::string(40, '0') + ".0");
  // Four hundred nines are more than any double can hold, so the value stays at the largest finite
  // double. Its 309 integer digits and ".0" make 311 characters.
  EXPECT_EQ(tokens[3].substr(0, 15), "179769313486232") << "the largest double";
  EXPECT_EQ(tokens[3].size(), 311u) << "309 digits and a point";
}

// A one-byte window holds only the keyword "x". After it, every call returns an end-of-data token,
// not just the first.
TEST(PDLexer, EndOfDataIsAnsweredAgainAndAgain) {
  TovPDLexer lexer(objtest::FileWindow("x"));
  EXPECT_TRUE(lexer.NextToken()->IsCommand());
  EXPECT_TRUE(lexer.NextToken()->IsEOF());
  EXPECT_TRUE(lexer.NextToken()->IsEOF());
}

// Each input starts with the keyword "stream", which ends at position 6, and SkipToNextLine runs
// from there.
TEST(PDLexer, SkipToNextLineConsumesOneLineEnd) {
  struct Case {
    const char* input;
    int64_t position;
  } cases[] = {{"stream\r\nX", 8}, {"stream\rX", 7}, {"stream\nX", 7}, {"stream\n\nX", 7}, {"stream", 6}};
  for (const Case& c : cases) {
    TovPDLexer lexer(objtest::FileWindow(c.input));
    lexer.NextToken();
    lexer.SkipToNextLine();
    EXPECT_EQ(lexer.GetPos(), c.position) << c.input;
  }
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

// The literal string is ten bytes longer than limits::kMaxTokenLength. Its value is cut to exactly
// the bound, but the closing parenthesis is still consumed.
TEST(PDLexer, StringsLongerThanTheTokenBoundAreCut) {
  // The rest of an overlong string is still read, so the next token is right.
  std::string text = "(" + std::string(limits::kMaxTokenLength + 10, 's') + ") 5";
  TovPDLexer lexer(objtest::FileWindow(text));
  std::unique_ptr<TovPDBaseObject> token = lexer.NextToken();
  ASSERT_TRUE(token->IsString());
  EXPECT_EQ(static_cast<TovPDString&>(*token).GetValue().size(), limits::kMaxTokenLength);
  // The next token is the 5, so the lexer did not resume inside the cut string.
  EXPECT_EQ(objtest::Show(lexer.NextToken().get()), "5");
}

}  // namespace
}  // namespace orv
