/*
 * Checks the glyph-name tables returned by GetEncoding for the Standard, WinAnsi, MacRoman,
 * MacExpert, Symbol and ZapfDingbats encodings. The first test indexes each table by a chosen code
 * and compares the name; the second counts how many codes carry a name at all. An empty name means
 * the code has none. Both tests are driven by case tables whose why text is printed with any
 * failure.
 */
#include "PDEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(GetEncoding, HoldsThePublishedNames) {
  // why names the rule a case stands for, so a failing line says which property broke and not only
  // which code.
  struct Case {
    TovEncodingId id;
    int code;
    std::string expected;
    const char* why;
  };
  // The WinAnsi cases put bullet at the unused codes 0x7F, 0x81, 0x8D, 0x8F, 0x90 and 0x9D as well
  // as at the real bullet 0x95, and MacRoman carries extra names at 0x7F and in the upper half;
  // the tests pin those choices along with the published names.
  const Case cases[] = {
      {TovEncodingId::Standard, 0x20, "space", "space in every Latin encoding"},
      {TovEncodingId::Standard, 0x27, "quoteright", "Standard's typographic apostrophe"},
      {TovEncodingId::Standard, 0x60, "quoteleft", "Standard's typographic opening quote"},
      {TovEncodingId::Standard, 0xE1, "AE", "Standard upper half"},
      {TovEncodingId::Standard, 0xC0, "", "Standard leaves gaps unnamed"},
      {TovEncodingId::Standard, 0x00, "", "control codes have no name"},
      {TovEncodingId::WinAnsi, 0x27, "quotesingle", "WinAnsi apostrophe"},
      {TovEncodingId::WinAnsi, 0x80, "Euro", "WinAnsi Euro"},
      {TovEncodingId::WinAnsi, 0x8E, "Zcaron", "WinAnsi Zcaron"},
      {TovEncodingId::WinAnsi, 0x7F, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x81, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x8D, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x8F, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x90, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x9D, "bullet", "unused code shows a bullet"},
      {TovEncodingId::WinAnsi, 0x95, "bullet", "the real bullet"},
      {TovEncodingId::WinAnsi, 0xA0, "space", "no-break space is a plain space"},
      {TovEncodingId::WinAnsi, 0xAD, "hyphen", "soft hyphen is a hyphen"},
      {TovEncodingId::WinAnsi, 0xFF, "ydieresis", "last WinAnsi code"},
      {TovEncodingId::MacRoman, 0x80, "Adieresis", "first Mac upper-half code"},
      {TovEncodingId::MacRoman, 0xCA, "space", "Mac no-break space"},
      {TovEncodingId::MacRoman, 0xDB, "currency", "Mac currency sign"},
      {TovEncodingId::MacRoman, 0x7F, "UL", "added at 127"},
      {TovEncodingId::MacRoman, 0xAD, "notequal", "added Mac symbol"},
      {TovEncodingId::MacRoman, 0xB0, "infinity", "added Mac symbol"},
      {TovEncodingId::MacRoman, 0xBD, "Omega", "added Mac symbol"},
      {TovEncodingId::MacRoman, 0xC6, "Delta", "added Mac symbol"},
      {TovEncodingId::MacRoman, 0xD7, "lozenge", "added Mac symbol"},
      {TovEncodingId::MacRoman, 0xF0, "apple", "added Apple logo"},
      {TovEncodingId::MacExpert, 0x21, "exclamsmall", "expert small capital punctuation"},
      {TovEncodingId::MacExpert, 0x56, "ff", "expert ligature"},
      {TovEncodingId::MacExpert, 0xFA, "Dotaccentsmall", "expert upper half"},
      {TovEncodingId::MacExpert, 0x41, "", "expert gap"},
      {TovEncodingId::Symbol, 0x61, "alpha", "Symbol's Greek"},
      {TovEncodingId::Symbol, 0xA0, "Euro", "Symbol's Euro"},
      {TovEncodingId::Symbol, 0xFE, "bracerightbt", "last Symbol code"},
      {TovEncodingId::Symbol, 0xF0, "", "the Apple logo is not encoded"},
      {TovEncodingId::ZapfDingbats, 0x20, "space", "ZapfDingbats space"},
      {TovEncodingId::ZapfDingbats, 0x21, "a1", "first dingbat"},
      {TovEncodingId::ZapfDingbats, 0x80, "", "codes 128-141 carry no names"},
      {TovEncodingId::ZapfDingbats, 0x8D, "", "codes 128-141 carry no names"},
      {TovEncodingId::ZapfDingbats, 0xA1, "a101", "upper-half dingbat"},
      {TovEncodingId::ZapfDingbats, 0xFE, "a191", "last dingbat"},
      {TovEncodingId::ZapfDingbats, 0xFF, "", "255 is unused"},
  };
  // An empty expected string asserts a gap: that code must map to no name at all.
  for (const auto& c : cases) {
    EXPECT_EQ(GetEncoding(c.id)[c.code], c.expected) << "code " << c.code << ": " << c.why;
  }
}

TEST(GetEncoding, NamesCountAsPublished) {
  struct Case {
    TovEncodingId id;
    int expected;
    const char* why;
  };
  // The ZapfDingbats count follows from its why text: codes 128 to 141 are 14 codes, and 202 less
  // 14 is 188. WinAnsi reaches 224 only with the bullets at its unused codes counted.
  const Case cases[] = {
      {TovEncodingId::Standard, 149, "StandardEncoding"},
      {TovEncodingId::WinAnsi, 224, "the published codes with bullets at the unused ones"},
      {TovEncodingId::MacRoman, 224, "208 published codes and sixteen extras at free codes"},
      {TovEncodingId::MacExpert, 165, "MacExpertEncoding"},
      {TovEncodingId::Symbol, 189, "the Symbol font's encoded glyphs"},
      {TovEncodingId::ZapfDingbats, 188, "the ZapfDingbats font's 202 less codes 128-141"},
  };
  for (const auto& c : cases) {
    auto names = GetEncoding(c.id);
    int named = 0;
    // A code counts as named when its name is non-empty, so each total checks both the filled
    // entries and the gaps of one table.
    for (auto name : names) named += name.empty() ? 0 : 1;
    EXPECT_EQ(named, c.expected) << c.why;
  }
}

}  // namespace
}  // namespace orv
