/*
 * Checks the text-encoding helpers with case tables. It covers UTF-8 to UTF-16 decoding of
 * malformed and well-formed bytes, UTF-16 to UTF-8 encoding, the PDFDocEncoding table and its
 * reverse lookup, and the choice between PDFDocEncoding and UTF-16BE for PDF text strings. Each
 * row carries a reason string that gtest prints when the row fails, so a failure names the rule it
 * broke.
 */
#include "PdxTextEncoding.h"

#include <gtest/gtest.h>

namespace orv::pdx {
namespace {

struct TUtf8Case {
  std::string bytes;
  std::u16string expected;
  const char* why;
};

TEST(PdxTextEncoding, UTF8MalformedInputFollowsTheConsumptionRules) {
  // The rows fix how many bytes one U+FFFD swallows. A broken sequence gives one replacement for
  // the lead and the bytes it consumed, and each continuation byte left over gives another. For
  // example, F0 9F 98 gives two: F0 9F, then the lone 98. Literals are split, as in "\xC3" "A", so
  // the letter is not read as another hex digit of the escape.
  const TUtf8Case cases[] = {
      {"\xEF\xBB\xBF" "A", u"A", "a leading byte-order mark is dropped"},
      {"A\xEF\xBB\xBF", u"A\uFEFF", "a later U+FEFF stays"},
      {"\xC3" "A", u"\uFFFD", "a broken two-byte sequence swallows the A"},
      {"\xC3", u"\uFFFD", "a lead byte at the end is one byte"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD", "a surrogate: the first two bytes, then the lone continuation"},
      {"\xE0\x80\x80", u"\uFFFD\uFFFD", "an overlong three-byte form"},
      {"\xE2\x82" "A", u"\uFFFD", "third byte not a continuation: three bytes"},
      {"\xF0\x9F\x98", u"\uFFFD\uFFFD", "four-byte lead with two bytes left consumes two, then a lone continuation"},
      {"\xF0\x9F", u"\uFFFD\uFFFD", "four-byte lead with one byte left consumes one, then a lone continuation"},
      {"\xF0\x9F\x98\x80", u"\U0001F600", "a supplementary code point becomes a surrogate pair"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD", "above U+10FFFF: second byte out of range, two lone continuations"},
      {"\xC0\xAF", u"\uFFFD\uFFFD", "C0 is never a lead byte"},
      {"\xF5", u"\uFFFD", "F5 is never a lead byte"},
      {"\xEF\xBF\xBE", u"\uFFFD", "U+FFFE is a noncharacter"},
      {"\xEF\xB7\x90", u"\uFFFD", "U+FDD0 is a noncharacter"},
      {"\xEF\xBF\xBD", u"\uFFFD", "U+FFFD comes out unchanged"},
      {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", "well-formed text"},
  };
  for (const auto& c : cases) EXPECT_EQ(UTF8ToWideString(c.bytes), c.expected) << c.why;
}

struct TUtf16Case {
  std::u16string wide;
  std::string expected;
  const char* why;
};

TEST(PdxTextEncoding, UTF16MalformedInputBecomesReplacement) {
  // A high surrogate takes the following unit with it even when that unit is a letter. A lone low
  // surrogate takes only itself, so the letter after it survives. Each becomes the three UTF-8
  // bytes EF BF BD.
  const TUtf16Case cases[] = {
      {u"\xD800" u"A", "\xEF\xBF\xBD", "a high surrogate before a letter consumes both"},
      {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD", "a high surrogate at the end"},
      {std::u16string(1, char16_t(0xDC00)) + u"A", "\xEF\xBF\xBD" "A", "a lone low surrogate is one unit"},
      {u"\U0001F600", "\xF0\x9F\x98\x80", "a pair joins"},
      {u"\uFEFFA", "A", "a leading U+FEFF is dropped"},
      {u"\u20AC", "\xE2\x82\xAC", "three bytes"},
      {u"\xE703\xF800" u"abcdef", "abc", "a length marker cuts the text"},
  };
  for (const auto& c : cases) EXPECT_EQ(WideStringToUTF8(c.wide), c.expected) << c.why;
}

TEST(PdxTextEncoding, PDFDocEncodingTableDiffersWhereTheEncodingSays) {
  // The table maps each byte to a UTF-16 code unit, with 0xFFFD for bytes that have no character,
  // as at 0x9F and 0xAD. The rows sample both kinds of byte: ones whose code differs from the byte
  // (0x16, 0x18, 0x80, 0xA0) and ones that keep it (0x15, 0xE9).
  const auto& table = PDFDocEncodingTable();
  EXPECT_EQ(table[0x16], 0x0017);
  EXPECT_EQ(table[0x15], 0x0015);
  EXPECT_EQ(table[0x18], 0x02D8);
  EXPECT_EQ(table[0x80], 0x2022);
  EXPECT_EQ(table[0x9F], 0xFFFD);
  EXPECT_EQ(table[0xA0], 0x20AC);
  EXPECT_EQ(table[0xAD], 0xFFFD);
  EXPECT_EQ(table[0xE9], 0x00E9);
  // The reverse lookup answers -1 when no byte holds the code point, as for U+00A0. For U+FFFD,
  // which several bytes hold, it answers 0x7F.
  EXPECT_EQ(UnicodeToPDFDocByte(0xFFFD), 0x7F) << "the first byte holding U+FFFD wins";
  EXPECT_EQ(UnicodeToPDFDocByte(0x00A0), -1);
}

TEST(PdxTextEncoding, TextStringsChoosePDFDocOrUTF16) {
  // Text is written as PDFDocEncoding bytes when force is false and every unit has a byte.
  // Otherwise it is written as FE FF followed by UTF-16BE. Example: U+00A0 has no byte, so the
  // result is FE FF 00 A0. Rows with zero bytes pass an explicit length, because a plain literal
  // would stop at the first NUL. Empty text stays empty even when forced.
  const struct {
    std::u16string text;
    bool force;
    std::string expected;
    const char* why;
  } cases[] = {
      {u"Page", false, "Page", "plain ASCII"},
      {u"a\u2022", false, "a\x80", "bullet"},
      {u"\u20AC", false, "\xA0", "euro"},
      {u"\uFFFD", false, "\x7F", "replacement character"},
      {u"\u00A0", false, std::string("\xFE\xFF\x00\xA0", 4), "no-break space has no PDFDoc code"},
      {u"Ab", true, std::string("\xFE\xFF\x00" "A\x00" "b", 6), "forced"},
      {u"\uFEFFA", true, std::string("\xFE\xFF\xFE\xFF\x00" "A", 6), "a leading U+FEFF stays after the mark"},
      {u"\U0001F600", false, std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "a pair stays a pair"},
      {std::u16string(1, char16_t(0xDC00)), false, "\xFE\xFF\xFF\xFD", "a lone surrogate is replaced"},
      {u"", true, "", "empty stays empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodePDFTextString(c.text, c.force), c.expected) << c.why;
}

}  // namespace
}  // namespace orv::pdx
