#include "PDName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

struct EscapeCase {
  std::string input;
  std::string expected;
  const char* why;
};

TEST(PDName, DecodingKeepsOnlyEscapesOfCharactersNamesCannotHold) {
  const std::vector<EscapeCase> cases = {
      {"A#20B", "A B", "blank"},
      {"A#2FB", "A/B", "delimiter"},
      {"A#2fB", "A/B", "lower-case hex digits"},
      {"A#41B", "AB", "a regular character's escape is dropped"},
      {"A#E9B", "AB", "bytes above 127 are dropped"},
      {"AB#4", "AB4", "a # with one character after it is dropped"},
      {"AB#", "AB", "a trailing # is dropped"},
      {"#23", "#", "an escaped # is not decoded again"},
      {"#2341", "#41", "decoding resumes after the escape"},
      {"A#zzB", "A#zzB", "a malformed escape is kept, not fatal"},
      {"#G0#20", "#G0 ", "decoding goes on after a malformed escape"},
      {"", "", "empty"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(DecodeNameEscapes(c.input), c.expected) << c.why;
}

TEST(PDName, EncodingEscapesWhiteSpaceAndDelimiters) {
  const std::vector<EscapeCase> cases = {
      {"A B/C", "A#20B#2FC", "blank and slash"},
      {"a#b(c)", "a#23b#28c#29", "number sign and parentheses"},
      {"   ", "   ", "a blank text is left as it is"},
      {"\xE9t\xE9", "\xE9t\xE9", "bytes above 127 stay"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(EncodeNameEscapes(c.input), c.expected) << c.why;
}

TEST(PDName, EqualityIsExactAfterDecoding) {
  TovPDName name("Type");
  EXPECT_TRUE(name.NameEquals("Type"));
  EXPECT_FALSE(name.NameEquals("type"));
  EXPECT_TRUE(TovPDName("A#20B").NameEquals("A B"));
  EXPECT_TRUE(TovPDName("A B").NameEquals("A#20B")) << "the argument is decoded too";
}

TEST(PDName, CloneKeepsTheDecodedText) {
  TovPDName name("#2341");
  auto copy = name.Clone();
  EXPECT_EQ(static_cast<TovPDName&>(*copy).GetValue(), "#41");
}

}  // namespace
}  // namespace orv
