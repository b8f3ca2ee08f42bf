/*
 * Tests the CMap code: replaying stored fuzz inputs, the counts and CIDs of the installed
 * Shift-JIS maps once expanded, splitting byte strings into codes by a map's codespace,
 * code-to-CID and code-to-Unicode lookups by map and collection name, vertical maps falling back
 * to their horizontal data, and how sections order their codes and how a damaged stream stops
 * loading.
 */
#include "PdxCMap.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

// Renaming the fuzz entry point lets the fuzz source compile into this test as an ordinary
// function, PdxCMapFuzzOne; the undef keeps the rename from reaching any later code.
#define LLVMFuzzerTestOneInput PdxCMapFuzzOne
#include "../../fuzz/PdxCMap_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxCMap, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // The replay must report at least two stored inputs, so an empty input set fails the test.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxCMap", PdxCMapFuzzOne), 2);
}

// Sums over every section of that code length, since one code length can be spread over more than
// one section.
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
  // The same one-byte code 0x20 gives CID 231 in the fixed-width map but 1 in the proportional
  // one.
  EXPECT_EQ(ms90->LookupCode(1, 0x20), 231);
  EXPECT_EQ(ms90p->LookupCode(1, 0x20), 1);
  EXPECT_EQ(ms90->LookupCode(0, 0x8140), 633);
  EXPECT_FALSE(ms90->HasCode(2, 0x20));
  const auto japan1 = LoadPredefinedCMap(TPdxPredefinedCMap::AdobeJapan1);
  // Value 0 has no text and gives the replacement character U+FFFD.
  EXPECT_EQ(japan1->LookupText(2, 0), u"\uFFFD");
  EXPECT_EQ(japan1->LookupText(2, 34), u"A");
}

TEST(PdxCMap, ShiftJISBytesSplitIntoOneAndTwoByteCodes) {
  std::vector<uint32_t> codes;
  // 0x41 stands alone, while 0x82 opens a two-byte range and takes 0xA0 with it, giving 0x82A0.
  ASSERT_TRUE(SplitCodesByCMap("90ms-RKSJ-H", "\x41\x82\xA0", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0x82A0}));
  // By the codespace: 0xA0 is a one-byte code without a CID, 0xFD lies in
  // no range; neither takes the byte after it along.
  ASSERT_TRUE(SplitCodesByCMap("90msp-RKSJ-H", "\x41\xA0\x42\xFD\x82\xA0", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0xA0, 0x42, 0xFD, 0x82A0}));
  ASSERT_TRUE(SplitCodesByCMap("Identity-H", "\x01\x02\x03", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x0102})) << "an odd last byte is dropped";
  // An unknown map name fails and clears the output vector, which still held the previous codes.
  EXPECT_FALSE(SplitCodesByCMap("NoSuchCMap-H", "ab", codes));
  EXPECT_TRUE(codes.empty());
  // The other collections' installed maps read their codes and give their text.
  ASSERT_TRUE(SplitCodesByCMap("GBK-EUC-H", "\xD6\xD0\x41", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0xD6D0, 0x41}));
  EXPECT_EQ(CodeToUnicodeByCMap("GBK-EUC-H", "Adobe-GB1-5", 0xD6D0), u"\u4E2D");
  EXPECT_EQ(CodeToUnicodeByCMap("KSC-EUC-H", "Adobe-Korea1-2", 0xC7D1), u"\uD55C");
  EXPECT_EQ(CodeToUnicodeByCMap("90ms-RKSJ-H", "Adobe-Japan1-6", 0x82A0), u"\u3042");
  EXPECT_EQ(CodeToUnicodeByCMap("Identity-H", "Adobe-Identity-0", 0x4E00), u"\u4E00");
  // An unknown collection gives an empty string even under Identity-H, where the code would
  // otherwise carry straight through.
  EXPECT_EQ(CodeToUnicodeByCMap("Identity-H", "Adobe-NoSuchCollection-0", 0x4E00), u"");
}

// A -V Shift-JIS map reads and maps codes as its -H map, but for the
// vertical forms it gives (values of the installed 90ms-RKSJ-V).
TEST(PdxCMap, VerticalShiftJISMapsAreTheirHorizontalMapsUnderTheVerticalForms) {
  struct Case {
    const char* name;
    uint32_t code;
    uint32_t cid;
    const char* why;
  };
  const Case cases[] = {
      {"90ms-RKSJ-V", 0x815B, 7891, "the long vowel mark turns upright"},
      {"90ms-RKSJ-H", 0x815B, 660, "the same code across the line"},
      {"90msp-RKSJ-V", 0x8141, 7887, "the ideographic comma of the proportional map"},
      {"90ms-RKSJ-V", 0x82A0, 843, "a kana with no vertical form: the -H map's CID"},
      {"90ms-RKSJ-V", 0x20, 231, "a one-byte code of the -H map"},
      {"90msp-RKSJ-V", 0x20, 1, "the proportional map's own one-byte code"},
      {"Identity-V", 0x1234, 0x1234, "Identity: the code is the CID"},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeToCIDByCMap(c.name, c.code), c.cid) << c.name << ": " << c.why;
  EXPECT_EQ(CodeToCIDByCMap("NoSuchCMap-V", 0x20), std::nullopt) << "a vertical map without data maps nothing";
  std::vector<uint32_t> codes;
  // The bytes split exactly as under the -H map: 0x81 0x5B pairs into one two-byte code.
  ASSERT_TRUE(SplitCodesByCMap("90ms-RKSJ-V", "\x41\x81\x5B\x82\xA0", codes));
  EXPECT_EQ(codes, (std::vector<uint32_t>{0x41, 0x815B, 0x82A0}));
  for (const char* name : {"Identity-V", "90ms-RKSJ-V", "UniJIS-UCS2-V"}) EXPECT_TRUE(IsVerticalCMapName(name)) << name;
  // A plain name such as "Custom" carries no vertical suffix and is read as horizontal.
  for (const char* name : {"Identity-H", "90ms-RKSJ-H", "Custom"}) EXPECT_FALSE(IsVerticalCMapName(name)) << name;
}

TEST(PdxCMap, SectionsKeepCodesAscendingAndDamagedDataStops) {
  TPdxCMap map;
  // Mappings arrive out of order and with different code and value lengths on purpose.
  map.AddMapping(2, 0x30, std::string("\x00\x42", 2));
  map.AddMapping(2, 0x10, std::string("\x00\x41", 2));
  map.AddMapping(1, 0x10, "\x07");
  map.AddMapping(2, 0x20, std::string("\x00\x66\x00\x69", 4));
  // Three sections result: two-byte codes with two-byte values, one-byte codes, and two-byte codes
  // with four-byte values.
  ASSERT_EQ(map.Sections.size(), 3u);
  EXPECT_EQ(map.Sections[0]->Codes, (std::vector<uint32_t>{0x10, 0x30}));
  // The two-byte value 0x00 0x41 is read as one UTF-16 unit, giving "A".
  EXPECT_EQ(map.LookupText(2, 0x10), u"A");
  EXPECT_EQ(map.LookupText(1, 0x10), u"\x07");
  EXPECT_EQ(map.LookupText(2, 0x20), u"fi");
  EXPECT_EQ(map.LookupCode(2, 0x20), 0) << "a four-byte value has no code";
  // A section count of 2^32 - 1 with one truncated section.
  TMemoryStream damaged(std::string("\xFF\xFF\xFF\xFF\x02\x00\x00\x00\x02\x00\x00\x00\x05\x00\x00\x00\x01", 17));
  // Loading replaces all three sections built above; reading stops at the truncated section,
  // leaving a single section with no codes.
  map.LoadFromStream(damaged);
  ASSERT_EQ(map.Sections.size(), 1u);
  EXPECT_TRUE(map.Sections[0]->Codes.empty());
}

}  // namespace
}  // namespace orv::pdx
