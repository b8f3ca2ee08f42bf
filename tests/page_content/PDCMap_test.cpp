/*
 * Checks TovPDCMap, which turns code strings into CIDs from three sources: built-in identity
 * encodings, CMap program text passed in directly, and CMap files looked up by name in the folder
 * given as the third argument. Decode takes the string, a start offset and an advance
 * out-parameter, and the tests check both the CID and how many code units were consumed. The
 * folder tests write their files into a scratch folder before calling CreateNamedEncodingCMap. The
 * companion Unicode map is found as Registry-Ordering-UCS2, using the Registry and Ordering from
 * the CMap's system info.
 */
#include "PDCMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Limits.h"
#include "TestPaths.h"

namespace orv {
namespace {

TEST(PDCMap, DecodesIdentityAndEmbeddedPrograms) {
  // Identity-H reads two bytes big-endian and the CID is the code itself: 0x01 × 256 + 0x02 = 258,
  // with an advance of 2. This name needs no folder.
  auto identity = TovPDCMap::CreateNamedEncodingCMap("Adobe-Identity-UCS2", "Identity-H", "");
  ASSERT_TRUE(identity);
  int32_t advance = 0;
  EXPECT_EQ(identity->Decode(U"\x01\x02", 0, advance), 258);
  EXPECT_EQ(advance, 2);
  // The -V identity sets the vertical writing mode even with an empty first argument.
  EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", "Identity-V", "")->GetVertical(), 1);

  // The cidrange maps <00>..<ff> onto CIDs starting at 100, so code 0x05 gives 100 + 5 = 105, and
  // the one-byte codes give an advance of 1.
  TovPDCMap embedded(std::string_view("/WMode 1 def 1 begincidrange <00> <ff> 100 endcidrange"), "Custom", "");
  EXPECT_EQ(embedded.GetVertical(), 1);
  EXPECT_EQ(embedded.Decode(U"\x05", 0, advance), 105);
  EXPECT_EQ(advance, 1);
}

TEST(PDCMap, NamedCMapsStayInsideTheirFolder) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "My-CMap", "/Registry (Adobe) def /Ordering (Test) def "
                                         "1 begincidrange <00> <ff> 7 endcidrange");
  orvtest::WriteFile(folder / "Adobe-Test-UCS2", "1 beginbfrange <0000> <ffff> <0000> endbfrange");
  // This file sits one level above the folder, where any name that escapes the folder would land.
  orvtest::WriteFile(folder.parent_path() / "Outside", "1 begincidrange <00> <ff> 0 endcidrange");
  auto cmap = TovPDCMap::CreateNamedEncodingCMap("", "My-CMap", folder);
  ASSERT_TRUE(cmap);
  EXPECT_TRUE(cmap->GetUnicodeParser());
  // Names that climb out of the folder, reach into a subfolder or are absolute must all give
  // nullptr.
  const char* hostile[] = {"../Outside", "..", "sub/Outside", "/etc/passwd"};
  for (const char* name : hostile) EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", name, folder), nullptr) << name;
  EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", "My-CMap", ""), nullptr) << "no folder configured";
}

// A CMap file that names another with usecmap (as the installed -V maps
// name their -H maps) maps every code of that one, its own lines over them.
TEST(PDCMap, ANamedCMapTakesTheCMapItUsesUnderItsOwnLines) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "My-H", "/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Test) def end def "
                                      "1 begincodespacerange <00> <ff> endcodespacerange "
                                      "1 begincidrange <00> <ff> 100 endcidrange");
  // Its own cidrange overrides only 0x41..0x42, so 0x42 gives 7000 + (0x42 − 0x41) = 7001.
  orvtest::WriteFile(folder / "My-V", "/My-H usecmap /WMode 1 def 1 begincidrange <41> <42> 7000 endcidrange");
  orvtest::WriteFile(folder / "Adobe-Test-UCS2", "1 beginbfrange <0000> <ffff> <0000> endbfrange");
  auto cmap = TovPDCMap::CreateNamedEncodingCMap("", "My-V", folder);
  ASSERT_TRUE(cmap);
  EXPECT_EQ(cmap->GetVertical(), 1);
  EXPECT_TRUE(cmap->GetUnicodeParser()) << "the system info of the map it uses names the companion";
  int32_t advance = 0;
  EXPECT_EQ(cmap->Decode(U"\x05", 0, advance), 105) << "a code only the used map gives";
  EXPECT_EQ(cmap->Decode(U"\x42", 0, advance), 7001) << "a code its own line gives anew";
  EXPECT_EQ(advance, 1) << "codes as long as the used map's code space";
}

// usecmap chains stop at the depth limit, and one that comes back to where
// it started ends there too.
TEST(PDCMap, UseCMapChainsStopAtTheDepthLimit) {
  auto folder = orvtest::ScratchDir();
  const int levels = limits::kMaxUseCMapDepth + 3;
  // Level k maps code k to CID 1000 + k and uses level k + 1.
  for (int k = 0; k < levels; ++k) {
    char code[3];
    std::snprintf(code, sizeof code, "%02x", k);
    orvtest::WriteFile(folder / ("Chain-" + std::to_string(k)),
                       "/Chain-" + std::to_string(k + 1) + " usecmap 1 begincidrange <" + code + "> <" + code + "> " +
                           std::to_string(1000 + k) + " endcidrange");
  }
  auto chain = TovPDCMap::CreateNamedEncodingCMap("", "Chain-0", folder);
  ASSERT_TRUE(chain);
  int32_t advance = 0;
  for (int k = 0; k < levels; ++k) {
    const std::u32string code(1, static_cast<char32_t>(k));
    // The starting map and the kMaxUseCMapDepth maps below it are read, so levels 0 to the limit
    // decode and the three levels past it give -1.
    EXPECT_EQ(chain->Decode(code, 0, advance), k <= limits::kMaxUseCMapDepth ? 1000 + k : -1) << "level " << k;
  }
  orvtest::WriteFile(folder / "Loop-A", "/Loop-B usecmap 1 begincidrange <01> <01> 1 endcidrange");
  orvtest::WriteFile(folder / "Loop-B", "/Loop-A usecmap 1 begincidrange <02> <02> 2 endcidrange");
  auto loop = TovPDCMap::CreateNamedEncodingCMap("", "Loop-A", folder);
  ASSERT_TRUE(loop);
  // Code 2 comes from Loop-B, so the loop still loads the map it reaches before it turns back to
  // Loop-A.
  EXPECT_EQ(loop->Decode(U"\x02", 0, advance), 2);
}

}  // namespace
}  // namespace orv
