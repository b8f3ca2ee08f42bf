#include "PDCMap.h"

#include <gtest/gtest.h>

#include "Streams.h"
#include "TestPaths.h"

namespace orv {
namespace {

TovPDCMapParser ParseProgram(std::string_view program) {
  TMemoryStream stream(program);
  return TovPDCMapParser(stream);
}

struct LookupCase {
  const char* program;
  int32_t code;
  int32_t expected;
  const char* why;
};

TEST(PDCMapParser, LookupsFollowTheMappingSections) {
  const LookupCase cases[] = {
      {"1 beginbfchar <41> <0041> endbfchar", 65, 65, "two-digit source"},
      {"1 beginbfchar <0041> <00660069> endbfchar", 65, 0xFB01, "a destination spelling fi is the fi ligature"},
      {"1 beginbfchar <0041> <00660066006C> endbfchar", 65, 0xFB04, "ffl, upper-case hex digits"},
      {"1 beginbfrange <0041> <0042> [<00660066> <0041>] endbfrange", 65, 0xFB00, "ff inside a range array"},
      {"1 beginbfchar <0041> <00410042> endbfchar", 65, 0x41, "another destination keeps its first unit"},
      {"2 beginbfchar <41> <0061> <41> <0062> endbfchar", 65, 0x62, "the later entry wins"},
      {"1 beginbfrange <0000> <00FF> <0020> endbfrange 1 beginbfchar <41> <0058> endbfchar", 65, 0x58,
       "a single code beats a range"},
      {"1 beginbfrange <0000> <00FF> <0020> endbfrange", 65, 0x61, "range offset"},
      {"1 beginbfrange <0010> <0012> [<0041> <0042> <0043>] endbfrange", 17, 66, "array of destinations"},
      {"1 beginbfrange <0000> <0005> <00660069> endbfrange", 1, 0x67, "range destination keeps its first unit"},
      {"1 begincidrange <0020> <007e> 1 endcidrange", 0x21, 2, "decimal CID start"},
      {"1 begincidchar <0003> 17 endcidchar", 3, 17, "decimal CID"},
      {"2 beginbfchar <zz> <0041> <42> <0042> endbfchar", 0x42, 0x42, "a malformed entry is skipped, not fatal"},
      {"1 beginbfchar <41> <0041> endbfchar", 66, -1, "unmapped"},
      {"1 beginbfchar <41> <0041>", 65, 65, "no endcmap: read to the end of the data"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProgram(c.program).Lookup(c.code), c.expected) << c.why;
}

TEST(PDCMapParser, ReadsSystemInfoKeysButNotInlineDictionaries) {
  auto separate = ParseProgram("/CIDSystemInfo 3 dict dup begin /Registry (Adobe) def /Ordering (Japan1) def "
                               "/Supplement 2 def end def /WMode 1 def");
  EXPECT_EQ(separate.GetRegistry(), "Adobe");
  EXPECT_EQ(separate.GetOrdering(), "Japan1");
  EXPECT_EQ(separate.GetWMode(), 1);
  auto inlined = ParseProgram("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def");
  EXPECT_EQ(inlined.GetRegistry(), "");
}

TEST(PSTokenizer, SplitsStringsHexAndRegularRuns) {
  TMemoryStream stream("% comment\n(a\\)b) <12 34> [/Name{x} " + std::string(300, 'q'));
  TovPSTokenizer tokenizer(stream);
  std::vector<std::string> tokens;
  std::string token;
  while (tokenizer.NextToken(token)) tokens.push_back(token);
  ASSERT_EQ(tokens.size(), 7u);
  EXPECT_EQ(tokens[0], "(a\\)b)");
  EXPECT_EQ(tokens[1], "<1234>");
  EXPECT_EQ(tokens[2], "[");
  EXPECT_EQ(tokens[3], "/Name");
  EXPECT_EQ(tokens[4], "{x");
  EXPECT_EQ(tokens[5], "}");
  EXPECT_EQ(tokens[6].size(), TovPSTokenizer::kMaxToken);
}

TEST(PDCMap, DecodesIdentityAndEmbeddedPrograms) {
  auto identity = TovPDCMap::CreateNamedEncodingCMap("Adobe-Identity-UCS2", "Identity-H", "");
  ASSERT_TRUE(identity);
  int32_t advance = 0;
  EXPECT_EQ(identity->Decode(u"\x01\x02", 0, advance, true), 258);
  EXPECT_EQ(advance, 2);
  EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", "Identity-V", "")->GetVertical(), 1);

  TovPDCMap embedded(std::string_view("/WMode 1 def 1 begincidrange <00> <ff> 100 endcidrange"), "Custom", "");
  EXPECT_EQ(embedded.GetVertical(), 1);
  EXPECT_EQ(embedded.Decode(u"\x05", 0, advance, true), 105);
  EXPECT_EQ(advance, 1);
}

TEST(PDCMap, NamedCMapsStayInsideTheirFolder) {
  auto folder = orvtest::ScratchDir();
  orvtest::WriteFile(folder / "My-CMap", "/Registry (Adobe) def /Ordering (Test) def "
                                         "1 begincidrange <00> <ff> 7 endcidrange");
  orvtest::WriteFile(folder / "Adobe-Test-UCS2", "1 beginbfrange <0000> <ffff> <0000> endbfrange");
  orvtest::WriteFile(folder.parent_path() / "Outside", "1 begincidrange <00> <ff> 0 endcidrange");
  auto cmap = TovPDCMap::CreateNamedEncodingCMap("", "My-CMap", folder);
  ASSERT_TRUE(cmap);
  EXPECT_TRUE(cmap->GetUnicodeParser());
  const char* hostile[] = {"../Outside", "..", "sub/Outside", "/etc/passwd"};
  for (const char* name : hostile) EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", name, folder), nullptr) << name;
  EXPECT_EQ(TovPDCMap::CreateNamedEncodingCMap("", "My-CMap", ""), nullptr) << "no folder configured";
}

}  // namespace
}  // namespace orv
