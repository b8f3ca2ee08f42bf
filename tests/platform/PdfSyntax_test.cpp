#include "PdfSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  size_t position = 0;
  for (std::string_view token = NextContentToken(text, position); !token.empty();
       token = NextContentToken(text, position))
    tokens.emplace_back(token);
  return tokens;
}

TEST(PdfSyntax, WhiteSpaceBlanksAndDelimitersAreTheirCharacters) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const bool white = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
    EXPECT_EQ(IsPDFWhiteSpace(ch), white) << c;
    EXPECT_EQ(IsPDFBlank(ch), white && c != '\n' && c != '\r') << c;
    EXPECT_EQ(IsPDFDelimiter(ch), std::string_view("()<>[]{}/%").find(ch) != std::string_view::npos) << c;
  }
}

TEST(PdfSyntax, ContentTokensKeepStringsWholeAndSplitAtDelimiters) {
  const struct {
    std::string_view text;
    std::vector<std::string> tokens;
    const char* why;
  } cases[] = {
      {"1 0 0 1 72 720 cm", {"1", "0", "0", "1", "72", "720", "cm"}, "numbers and an operator"},
      {std::string_view("q\0\t\f\rQ", 6), {"q", "Q"}, "every white-space character separates"},
      {"(a (b) \\) c) Tj", {"(a (b) \\) c)", "Tj"}, "balanced and escaped parentheses stay in the string"},
      {"<48 65>Tj", {"<48 65>", "Tj"}, "a hex string ends at its >"},
      {"[(A)-120(B)]TJ", {"[", "(A)", "-120", "(B)", "]", "TJ"}, "brackets stand alone"},
      {"/F1 12 Tf", {"/F1", "12", "Tf"}, "a name ends at white space"},
      {"/F1/F2", {"/F1", "/F2"}, "a name ends at the next name"},
      {"'(x)'", {"'", "(x)", "'"}, "a quote stands alone"},
      {"(open", {"(open"}, "an unclosed string runs to the end"},
      {"<4142", {"<4142"}, "an unclosed hex string runs to the end"},
      {"(a\\", {"(a\\"}, "an escape at the end does not read past it"},
      {" \n ", {}, "only white space gives no token"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.why;
}

}  // namespace
}  // namespace orv
