/*
 * Checks the installed-font tables. GetFontFamilies lists family names per charset, sorted, built
 * once and kept, including Windows family names that map to installed fonts. GetDingbatsFontData
 * returns an OpenType program with CFF outlines, the same on every call.
 */
#include "PdxInstalledFontData.h"

#include <gtest/gtest.h>

#include "PdxTrueTypeParser.h"

namespace orv::pdx {
namespace {

TEST(PdxInstalledFontData, FamiliesIncludeTheWindowsNamesOfTheirStandIns) {
  const TPdxStringList& all = GetFontFamilies(kAllCharsets);
  ASSERT_GT(all.GetCount(), 0);
  for (const char* family : {"Liberation Sans", "Arial", "Times New Roman", "Courier New", "Symbol"})
    EXPECT_GE(all.IndexOf(family), 0) << family;
  // Neighbouring names must compare in order under PdxCompareText, which is the ordering the list
  // is kept in.
  for (int32_t i = 1; i < all.GetCount(); ++i)
    EXPECT_LE(PdxCompareText(all.GetString(i - 1), all.GetString(i)), 0) << "sorted";
  EXPECT_EQ(&GetFontFamilies(kAllCharsets), &all) << "kept after the first request";
  const TPdxStringList& japanese = GetFontFamilies(kShiftJISCharset);
  EXPECT_LT(japanese.IndexOf("Liberation Sans"), 0) << "Liberation Sans has no Japanese";
}

TEST(PdxInstalledFontData, DingbatsFontIsTheInstalledURWProgram) {
  const std::string data = GetDingbatsFontData();
  ASSERT_FALSE(data.empty()) << "fonts-urw-base35 provides D050000L";
  TPDFTrueTypeParser parser;
  parser.LoadFromString(data);
  EXPECT_GT(parser.GetCFFOffset(), 0) << "the URW program has PostScript outlines";
  EXPECT_EQ(GetDingbatsFontData(), data);
}

}  // namespace
}  // namespace orv::pdx
