/*
 * Checks the text CMap parser and replays the font rasterizer's fuzz inputs. The fuzz target's
 * source is compiled in under a new entry-point name, so the replay helper can call it directly.
 * Each CMap case is parsed by TPDFFontCollection::ParseTextCMap, flattened by Dump into one string
 * and compared, along with the one-byte flag the parser reports.
 */
#include "PdxFontRasterizer.h"

#include <gtest/gtest.h>

#include "FuzzReplay.h"

// Renaming the entry point before the include makes the fuzz source define
// PdxFontRasterizerFuzzOne, which the replay test passes as its callback.
#define LLVMFuzzerTestOneInput PdxFontRasterizerFuzzOne
#include "../../fuzz/PdxFontRasterizer_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

TEST(PdxFontRasterizer, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // Fails unless the replay helper returns at least 2 for this target's inputs.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxFontRasterizer", PdxFontRasterizerFuzzOne), 2);
}

// Builds CMap text with one codespace range, then the given blocks, then endcmap; a case whose
// text skips this wrapper tests a parse without a codespace.
std::string WithCodespace(const std::string& range, const std::string& blocks) {
  return "/CIDInit /ProcSet findresource begin\n1 begincodespacerange\n" + range + "\nendcodespacerange\n" + blocks +
         "\nendcmap\n";
}

// Writes each entry as First-Last, a colon, its values and a semicolon: an entry from 65 to 67
// holding 97 gives "65-67: 97;", and an empty map gives an empty string.
std::string Dump(const TPDFCMap& map) {
  std::string out;
  for (const auto& e : map) {
    out += std::to_string(e.First) + "-" + std::to_string(e.Last) + ":";
    for (const int32_t v : e.Values) out += " " + std::to_string(v);
    out += ";";
  }
  return out;
}

TEST(PdxFontRasterizer, TextCMapsGiveRangesInFileOrder) {
  const struct {
    std::string text;
    std::string expected;
    bool oneByte;
    const char* why;
  } cases[] = {
      {WithCodespace("<00> <FF>", "1 beginbfrange\n<0041> <0043> <0061>\nendbfrange"), "65-67: 97;", true,
       "two-digit codespace, a plain range"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0041> <0042> [<0058> <0059>]\nendbfrange"),
       "65-65: 88;66-66: 89;", false, "an array destination"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfchar\n<0001> <00660069>\nendbfchar"), "1-1: 102 105;", false,
       "a ligature destination"},
      {"1 beginbfchar\n<0001> <0041>\nendbfchar\n", "", false, "no codespace block: nothing is read"},
      {WithCodespace("<000000> <FFFFFF>", "2 beginbfchar\n<0001> <0041>\n<0002> <0042>\nendbfchar"),
       "1-1: 65;2-2: 66;", false, "three-byte codespace, bfchar still read"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0041> <0043> <0061>\n"), "", false,
       "a bfrange without its end ends the parse"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfchar\n<0005> <00410>\n"), "5-5: 65;", false,
       "bfchar up to endcmap; a fifth digit is dropped"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<00000000> <7FFFFFFF> [<0041>]\n<0050> <0050> <0062>\nendbfrange"),
       "0-0: 65;80-80: 98;", false, "a range to 2^31 stops where its array ends"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<FFF0> <7FFFFFFF> [<0041> <0042>]\nendbfrange"),
       "65520-65520: 65;65521-65521: 66;", false, "codes above 0xFFFF are not walked"},
      {WithCodespace("<0000> <FFFF>", "1 beginbfrange\n<0001> <0005> [<0041>\nendbfrange"), "1-1: 65;", false,
       "an array cut by the end of the block"},
      {WithCodespace("<0000> <FFFF>",
                     "1 beginbfchar\n<0001> <0041>\nendbfchar\n1 beginbfrange\n<0010> <0011> <0030>\nendbfrange\n"
                     "1 beginbfchar\n<0020> <0031>\nendbfchar"),
       "1-1: 65;16-17: 48;32-32: 49;", false, "blocks in turn"},
  };
  for (const auto& c : cases) {
    // Starting the flag at the opposite of the expected value means the check below passes only if
    // the parser writes the flag.
    bool oneByte = !c.oneByte;
    EXPECT_EQ(Dump(TPDFFontCollection::ParseTextCMap(c.text, oneByte)), c.expected) << c.why;
    EXPECT_EQ(oneByte, c.oneByte) << c.why;
  }
}

}  // namespace
}  // namespace orv::pdx
