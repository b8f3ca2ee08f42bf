// The word-level measure the fidelity checks rest on (support/WordMatch.h).
#include "WordMatch.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits on whitespace alone, so the recall and order cases below pass exact word lists and do not
// depend on the rules Words applies.
std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(WordMatch, WordsAreRunsOfLettersDigitsAndUnderscoreLowerCased) {
  struct {
    const char* text;
    std::vector<std::string> words;
    const char* why;
  } cases[] = {
      {"Hello, World!", {"hello", "world"}, "punctuation parts words"},
      {"snake_case x-ray 42nd", {"snake_case", "x", "ray", "42nd"}, "underscore joins, hyphen parts"},
      {"\xC3\x80 Besan\xC3\xA7on \xC3\x89" "COLE", {"\xC3\xA0", "besan\xC3\xA7on", "\xC3\xA9" "cole"},
       "accented letters are letters and lower-case too"},
      {"\xD0\x9C\xD0\xB8\xD1\x80 \xE2\x80\x94 \xCE\xA9", {"\xD0\xBC\xD0\xB8\xD1\x80", "\xCF\x89"},
       "Cyrillic and Greek; a dash is no word"},
      {"a\xF0\x9D\x90\x80" "b", {"a\xF0\x9D\x90\x80" "b"}, "a letter beyond the BMP stays inside its word"},
      {" \n\t", {}, "blanks only"},
  };
  // Each failure carries the case's reason, so the report names which rule broke.
  for (const auto& c : cases) EXPECT_EQ(orvtest::Words(c.text), c.words) << c.why;
}

// Recall matches words as a multiset: for reference "a a b" against "a b", the second a finds no
// partner, so two of three reference words count, giving 2/3.
TEST(WordMatch, RecallCountsEachReferenceWordAsOftenAsItOccurs) {
  struct {
    const char* reference;
    const char* got;
    double recall;
    const char* why;
  } cases[] = {
      {"a b c", "c b a", 1.0, "order does not matter"},
      {"a a b", "a b", 2.0 / 3, "a twice needs two in got"},
      {"a b", "a a a b b x y", 1.0, "more than enough"},
      {"a b c d", "", 0.0, "nothing found"},
      {"", "a b", 0.0, "no reference words score 0"},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(orvtest::WordRecall(Split(c.reference), Split(c.got)), c.recall) << c.why;
}

// The ratio is twice the paired words over both lengths: for "a b c d" against "c d a b" the
// earliest longest block "a b" pairs two words, and "c d" lies after it in one and before it in
// the other, so 2*2/(4+4) = 0.5.
TEST(WordMatch, OrderRatioPairsTheLongestBlockFirstThenEitherSide) {
  struct {
    const char* a;
    const char* b;
    double ratio;
    const char* why;
  } cases[] = {
      {"a b c d", "a b c d", 1.0, "same sequence"},
      {"", "", 1.0, "both empty"},
      {"a b", "", 0.0, "one empty"},
      {"a b c d", "c d a b", 0.5, "halves swapped: one half pairs, the other lies on the wrong side"},
      {"a b c d e", "a x c y e", 0.6, "single words between changed ones"},
      {"a b a b", "b a b a", 0.75, "the earliest of equal blocks"},
      {"one two three four five six", "four five six one two three", 0.5, "moved paragraph"},
      {"a b c d e f g h", "e f g h a b c d x", 8.0 / 17, "lengths differ"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(orvtest::OrderRatio(Split(c.a), Split(c.b)), c.ratio) << c.why;
    // Every case runs with the arguments swapped too, since the result must not depend on their
    // order.
    EXPECT_DOUBLE_EQ(orvtest::OrderRatio(Split(c.b), Split(c.a)), c.ratio) << c.why << " (reversed)";
  }
}

}  // namespace
