#include "PdxCMap.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

#define LLVMFuzzerTestOneInput PdxCMapFuzzOne
#include "../../fuzz/PdxCMap_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxCMap, FuzzSeedsAndRegressionsReplayWithoutFault) {
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxCMap", PdxCMapFuzzOne), 2);
}

size_t CountOfLength(const TPdxCMap& map, uint32_t codeLength) {
  size_t n = 0;
  for (const auto& s : map.Sections)
    if (s->CodeLength == codeLength) n += s->Codes.size();
  return n;
}

TEST(PdxCMap, PredefinedShiftJISMapsExpandToEveryCode) {
  const auto ms90 = LoadPredefinedCMap(TPdxPredefinedCMap::Ms90RKSJH);
  const auto ms90p = LoadPredefinedCMap(TPdxPredefinedCMap::Ms90pRKSJH);
  for (const auto* map : {ms90.get(), ms90p.get()}) {
    EXPECT_EQ(CountOfLength(*map, 1), 159u);
    EXPECT_EQ(CountOfLength(*map, 2), 7724u);
  }
  EXPECT_EQ(ms90->LookupCode(1, 0x20), 231);
  EXPECT_EQ(ms90p->LookupCode(1, 0x20), 1);
  EXPECT_EQ(ms90->LookupCode(0, 0x8140), 633);
  EXPECT_FALSE(ms90->HasCode(2, 0x20));
  const auto japan1 = LoadPredefinedCMap(TPdxPredefinedCMap::AdobeJapan1);
  EXPECT_EQ(japan1->LookupText(2, 0), u"\uFFFD");
  EXPECT_EQ(japan1->LookupText(2, 34), u"A");
}

TEST(PdxCMap, ShiftJISBytesSplitIntoOneAndTwoByteCodes) {
  std::vector<uint32_t> codes;
  ASSERT_TRUE(SplitCodesByCMap("90ms-RKSJ-H", "\x41\x82\xA0", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0x82A0}));
  // By the codespace: 0xA0 is a one-byte code without a CID, 0xFD lies in
  // no range; neither takes the byte after it along.
  ASSERT_TRUE(SplitCodesByCMap("90msp-RKSJ-H", "\x41\xA0\x42\xFD\x82\xA0", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0xA0, 0x42, 0xFD, 0x82A0}));
  ASSERT_TRUE(SplitCodesByCMap("Identity-H", "\x01\x02\x03", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x0102})) << "an odd last byte is dropped";
  EXPECT_FALSE(SplitCodesByCMap("GBK-EUC-H", "ab", codes));
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(CodeToUnicodeByCMap("90ms-RKSJ-H", "Adobe-Japan1-6", 0x82A0), u"\u3042");
  EXPECT_EQ(CodeToUnicodeByCMap("Identity-H", "Adobe-Identity-0", 0x4E00), u"\u4E00");
  EXPECT_EQ(CodeToUnicodeByCMap("Identity-H", "Adobe-GB1-5", 0x4E00), u"");
}

TEST(PdxCMap, SectionsKeepCodesAscendingAndDamagedDataStops) {
  TPdxCMap map;
  map.AddMapping(2, 0x30, std::string("\x00\x42", 2));
  map.AddMapping(2, 0x10, std::string("\x00\x41", 2));
  map.AddMapping(1, 0x10, "\x07");
  map.AddMapping(2, 0x20, std::string("\x00\x66\x00\x69", 4));
  ASSERT_EQ(map.Sections.size(), 3u);
  EXPECT_EQ(map.Sections[0]->Codes, (std::vector<uint32_t>{0x10, 0x30}));
  EXPECT_EQ(map.LookupText(2, 0x10), u"A");
  EXPECT_EQ(map.LookupText(1, 0x10), u"\x07");
  EXPECT_EQ(map.LookupText(2, 0x20), u"fi");
  EXPECT_EQ(map.LookupCode(2, 0x20), 0) << "a four-byte value has no code";
  // A section count of 2^32 - 1 with one truncated section.
  TMemoryStream damaged(std::string("\xFF\xFF\xFF\xFF\x02\x00\x00\x00\x02\x00\x00\x00\x05\x00\x00\x00\x01", 17));
  map.LoadFromStream(damaged);
  ASSERT_EQ(map.Sections.size(), 1u);
  EXPECT_TRUE(map.Sections[0]->Codes.empty());
}

}  // namespace
}  // namespace orv::pdx
