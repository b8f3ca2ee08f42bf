/*
 * Tests the free helpers of PDUtils: the character class table, FloatToText under a locale with a
 * decimal comma, the hex conversions, the safe integer conversions, GetLineToken and
 * FreeObjectAndNil. Each test stands alone, apart from the locale the float test sets and
 * restores.
 */
#include "PDUtils.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include "CommaLocale.h"
#include "ScopedEnv.h"
#include "TestPaths.h"

namespace orv {
namespace {

TEST(PDUtils, CharClassesFollowThePDFSyntax) {
  // NUL counts as white space. Vertical tab (11) and 255 are regular characters, as # is.
  for (int c : {0, 9, 10, 12, 13, 32}) EXPECT_EQ(PDFCharClass[c], kCharClassWhiteSpace) << c;
  for (char c : std::string("%()/<>[]{}")) EXPECT_EQ(PDFCharClass[static_cast<unsigned char>(c)], kCharClassDelimiter);
  for (int c : {int{'a'}, int{'#'}, 11, 255}) EXPECT_EQ(PDFCharClass[c], kCharClassRegular) << c;
  EXPECT_TRUE(IsWhiteSpaceChar(12));
  // Values outside 0 to 255 are not white space; 256+32 shows that no modulo-256 wrap takes place.
  EXPECT_FALSE(IsWhiteSpaceChar(-1));
  EXPECT_FALSE(IsWhiteSpaceChar(256 + 32));
}

// Traced from the cases: whole values print without a point only up to 2147483647, so -2147483648
// already gets .0. At most 15 significant digits are kept, so 1/3 gives fifteen threes and
// 123456789012345678 gives 123456789012346000.0. NaN and infinity give 0.
TEST(PDUtils, FloatToTextWritesPlainDecimalsWithAPoint) {
  // PDF syntax has no exponent form: readers take 1E-7 for a string. A
  // whole value past 32 bits keeps a point, else readers take an integer
  // they clamp (ours) or refuse past 64 bits (qpdf).
  struct Case {
    long double value;
    const char* text;
  } cases[] = {{0.5L, "0.5"},
               {100, "100"},
               {0.00001L, "0.00001"},
               {1e-7L, "0.0000001"},
               {-1.5e-7L, "-0.00000015"},
               {1e20L, "100000000000000000000.0"},
               {1.5e20L, "150000000000000000000.0"},
               {0.0001L, "0.0001"},
               {-2.25L, "-2.25"},
               {0, "0"},
               {1e14L, "100000000000000.0"},
               {1e15L, "1000000000000000.0"},
               {1.0L / 3, "0.333333333333333"},
               {123456789012345678.0L, "123456789012346000.0"},
               {123456789012345678901234567890.5L, "123456789012346000000000000000.0"},
               {2147483647.0L, "2147483647"},
               {-2147483648.0L, "-2147483648.0"},
               {-3000000000.0L, "-3000000000.0"},
               {std::numeric_limits<long double>::quiet_NaN(), "0"},
               {-std::numeric_limits<long double>::infinity(), "0"}};
  // A locale with a decimal comma must not change the text.
  const auto folder = orvtest::ScratchDir();
  // If the comma locale cannot be built, the test is skipped. LOCPATH is set through a scoped
  // object, so the environment is restored when the test ends.
  if (auto problem = orvtest::CompileCommaLocale(folder); !problem.empty()) GTEST_SKIP() << problem;
  orvtest::TScopedEnv path("LOCPATH", folder.string());
  ASSERT_NE(std::setlocale(LC_NUMERIC, orvtest::kCommaLocale), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  for (const Case& c : cases) EXPECT_EQ(FloatToText(c.value), c.text);
  // Restores the C locale for later tests in the same process.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(PDUtils, HexTexts) {
  EXPECT_TRUE(IsHexText(""));
  EXPECT_TRUE(IsHexText("09afAF"));
  EXPECT_FALSE(IsHexText("0G"));
  EXPECT_FALSE(IsHexText("g"));

  uint8_t b = 7;
  // HexToByte returns false on success. 0x1FF is 511, and 511 modulo 256 is 255.
  EXPECT_FALSE(HexToByte("1FF", b)) << "success";
  EXPECT_EQ(b, 0xFF) << "the sum is taken modulo 256";
  // Failure returns true and also sets the byte to 0.
  EXPECT_TRUE(HexToByte("x1", b)) << "failure";
  EXPECT_EQ(b, 0);

  struct Case {
    std::string input;
    std::string bytes;
    const char* why;
  } cases[] = {{"48 65 6C 6C 6F", "Hello", "blanks between pairs"},
               {"414", "A", "a lone last digit is dropped"},
               {"4 1", "A", "a pair may be split by other characters"},
               {"", "", "empty"},
               {"FEFF00480069", "Hi", "UTF-16BE with marker"}};
  for (const auto& c : cases) EXPECT_EQ(HexTextToString(c.input), c.bytes) << c.why;
  EXPECT_EQ(HexTextToBytes("0aFF"), (std::vector<uint8_t>{0x0A, 0xFF}));
}

TEST(PDUtils, HexTextToWideString) {
  struct Case {
    std::string input;
    std::u16string text;
    const char* why;
  } cases[] = {{"FEFF00480069", u"Hi", "code units"},
               {"feff0048FEFF0069", u"Hi", "an embedded marker is skipped"},
               {"FEFF00480000 0069", u"H", "a zero code unit ends the text"},
               {"FEFF0048.0069", u"H.i", "a point passes through"},
               {"48E9", u"H\u00e9", "without marker: the 8-bit decoding, widened"}};
  for (const auto& c : cases) EXPECT_EQ(HexTextToWideString(c.input), c.text) << c.why;
}

TEST(PDUtils, HexTextToStringPaddedCompletesTheLastPair) {
  // The lone last digit is completed with 0, so 4 becomes the pair 40, which shows here as @.
  EXPECT_EQ(HexTextToStringPadded("414"), "A@");
  EXPECT_EQ(HexTextToStringPadded("4G41"), std::string("\0A", 2)) << "a pair that is not hex gives 0";
}

TEST(PDUtils, HexEncodings) {
  // Each byte becomes two upper-case digits. BufferToHex takes only the given count, 2 of the 3
  // bytes.
  EXPECT_EQ(StringToHex("\x01\xAB"), "01AB");
  EXPECT_EQ(BinaryToHex("\x01\xAB"), "01AB");
  const uint8_t bytes[] = {0xDE, 0xAD, 0xBE};
  EXPECT_EQ(BufferToHex(bytes, 2), "DEAD");
  // The FEFF marker comes first, then each byte as one 16-bit unit, so A gives 0041 and E9 gives
  // 00E9.
  EXPECT_EQ(StringToUTF16Hex("A\xE9"), "FEFF004100E9");
}

TEST(PDUtils, IntegerConversions) {
  // Text that is not a number and values past 32 bits give 0. A leading $ marks hex, so $1F is 31.
  EXPECT_EQ(SafeStrToInt("abc"), 0);
  EXPECT_EQ(SafeStrToInt("-17"), -17);
  EXPECT_EQ(SafeStrToInt("$1F"), 31);
  EXPECT_EQ(SafeStrToInt("99999999999"), 0);
  // Written as a subtraction because the literal 2147483648 does not fit in int.
  EXPECT_EQ(SafeIntToStr(-2147483647 - 1), "-2147483648");
}

TEST(PDUtils, GetLineTokenSkipsLeadingSpaceAndStopsAtLineEnds) {
  struct Case {
    std::string text;
    int32_t position;
    std::string token;
  } cases[] = {{" 12345\r\n%%EOF", 1, "12345"},
               {"startxref\n  678 9\n", 11, "678 9"},
               {"abc", 1, "ab"},  // the last character is never taken
               {"x", 1, ""},
               {"", 1, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetLineToken(c.text, c.position), c.token) << c.text;
}

TEST(PDUtils, FreeObjectAndNilEmptiesTheHolderFirst) {
  // The destructor records whether the owning pointer was already empty when the object was
  // destroyed. This shows whether FreeObjectAndNil clears the holder before deleting.
  struct Probe {
    std::unique_ptr<Probe>* holder;
    ~Probe() { *sawEmpty = holder->get() == nullptr; }
    bool* sawEmpty;
  };
  bool sawEmpty = false;
  std::unique_ptr<Probe> holder = std::make_unique<Probe>();
  holder->holder = &holder;
  holder->sawEmpty = &sawEmpty;
  FreeObjectAndNil(holder);
  EXPECT_TRUE(sawEmpty);
  EXPECT_EQ(holder, nullptr);
}

}  // namespace
}  // namespace orv
