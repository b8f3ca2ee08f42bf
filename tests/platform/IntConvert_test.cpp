/*
 * Tests integer parsing: leading spaces and a sign are allowed, hex is written with '$' or '0x',
 * nothing may trail, and out-of-range values fail.
 */
#include "IntConvert.h"

#include <gtest/gtest.h>

#include <string>

#include "Exception.h"

namespace orv {
namespace {

TEST(IntConvert, AcceptsDecimalAndHexIntegers) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"0", 0},          {"  42", 42},         {"-17", -17},         {"+8", 8},
               {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"$1F", 31}, {"0x10", 16},
               {"$FFFFFFFF", -1}, {"-$10", -16}};
  // Hex is read as 32 unsigned bits, so $FFFFFFFF gives -1, and a minus sign before '$' negates
  // the hex value.
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(IntConvert, RejectsEverythingElseWithTheFixedText) {
  // The rejected texts include a trailing space, a bare '$', nine hex digits, a doubled sign and
  // one past each end of the range.
  for (const char* text : {"", "abc", "12 ", "1.5", "2147483648", "-2147483649", "$", "$100000000", "--1", "$G"}) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError& e) {
      // The message quotes the input as given, even an empty one.
      EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
    }
    int32_t value = 5;
    EXPECT_FALSE(TryStrToInt(text, value)) << text;
  }
}

TEST(IntConvert, SixtyFourBitsReadTheSameSyntax) {
  struct Row {
    const char* text;
    bool ok;
    int64_t value;
  };
  // With 64 bits, 4294967292 fits, and sixteen F digits give -1 just as eight do in 32 bits.
  const Row rows[] = {{" -12", true, -12},
                      {"4294967292", true, 4294967292},
                      {"-9223372036854775808", true, INT64_MIN},
                      {"9223372036854775807", true, INT64_MAX},
                      {"9223372036854775808", false, 0},
                      {"$FFFFFFFFFFFFFFFF", true, -1},
                      {"$10000000000000000", false, 0},
                      {"12 ", false, 0},
                      {"-", false, 0}};
  for (const Row& row : rows) {
    int64_t value = 0;
    EXPECT_EQ(TryStrToInt64(row.text, value), row.ok) << row.text;
    // On failure only the return value is checked.
    if (row.ok) {
      EXPECT_EQ(value, row.value) << row.text;
    }
  }
}

}  // namespace
}  // namespace orv
