#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Limits.h"
#include "PdxFlate.h"
#include "PdxStructure.h"

namespace orv::pdx {
namespace {

std::string Deflate(std::string_view data) { return DeflateString(data); }

// A stream object parsed from text, with its data set raw.
TPDFStream* MakeStream(TPDFStructure& structure, std::string_view dictionary, std::string data) {
  auto* stream = structure.NewStream("", false);
  stream->SetDictionary(PdxCast<TPDFDictionary>(structure.StringToObject(dictionary)));
  stream->Data = std::move(data);
  return stream;
}

TEST(PdxDecodeStreamData, RunsTheFilterChain) {
  TPDFStructure structure;
  const std::string text = "stream content";
  struct Row {
    std::string dictionary;
    std::string data;
    std::string expected;
    const char* why;
  };
  const std::vector<Row> rows = {
      {"<< >>", "raw", "raw", "no filter"},
      {"<< /Filter /FlateDecode >>", Deflate(text), text, "Flate"},
      {"<< /Filter /Fl >>", Deflate(text), text, "abbreviated Flate"},
      {"<< /Filter [/FlateDecode /DCTDecode] >>", Deflate(text), text, "image filters pass"},
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] >>", "78 9c 4b 4c 4a 06 00 02 4d 01 27>", "abc", "hex then Flate"},
      {"<< /Filter /A85 >>", "87cURD]j7BEbo80~>", "Hello world!", "abbreviated ASCII85"},
      {"<< /Filter /AHx >>", "414243>", "414243>", "AHx is not known here"},
      {"<< /Filter [1 /ASCIIHexDecode] >>", "41>", "A", "non-names are skipped"},
      {"<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 2 >> >>", Deflate(std::string("\x02\x01\x01\x02\x01\x01", 6)),
       std::string("\x01\x01\x02\x02", 4), "/DP stands in for /DecodeParms"},
      {"<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 2 /Columns 2 >>] >>",
       "78 9c 63 64 64 66 04 00 00 12 00 07>", std::string("\x01\x02\x03\x04", 4), "parameters by position"},
      {"<< /Filter /LZWDecode >>", std::string("\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01", 9),
       "\x2d\x2d\x2d\x2d\x2d\x41\x2d\x2d\x2d\x42", "LZW with EarlyChange by default"},
  };
  TPDFDamageReport damage;
  structure.Damage = &damage;
  for (const Row& row : rows) {
    TPDFStream* stream = MakeStream(structure, row.dictionary, row.data);
    EXPECT_EQ(stream->DecodeStreamData(), row.expected) << row.why;
    EXPECT_TRUE(damage.Empty()) << row.why;
  }
  // Rows of no bytes end the chain with a failure: empty data, counted.
  const Row zeroRows[] = {
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 12 /Colors 0 >> >>", Deflate(text), "", "PNG rows"},
      {"<< /Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns 0 >> >>", Deflate(text), "", "TIFF rows"},
      {"<< /Filter /LZWDecode /DecodeParms << /Predictor 2 /Colors 0 >> >>",
       std::string("\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01", 9), "", "LZW rows"},
  };
  uint32_t failures = 0;
  for (const Row& row : zeroRows) {
    EXPECT_EQ(MakeStream(structure, row.dictionary, row.data)->DecodeStreamData(), row.expected) << row.why;
    EXPECT_EQ(damage.Count(TPDFDamageKind::StreamData), ++failures) << row.why;
  }
}

// The filters of a chain share the budget of the stored data: each one's
// own budget, from its input, let expanding stages multiply it. Each pair
// of 0x81 bytes is a run of 128 of them, so every stage gives 64 times its
// input; a chain within the budget still gives all of it. What a stage gives
// is spent: after Flate gives 40 MiB of the 64, the run-length stage that
// would give gigabytes has the 24 MiB left, not the whole budget again.
TEST(PdxDecodeStreamData, AChainOfFiltersSharesOneBudget) {
  TPDFStructure structure;
  const std::string runs(6, '\x81');
  const std::string flated = Deflate(std::string(40 << 20, '\x81'));
  const std::string rl4 = "<< /Filter [/RunLengthDecode /RL /RunLengthDecode /RL] >>";
  const struct {
    std::string dictionary, data;
    size_t most;
    const char* why;
  } rows[] = {
      {rl4, runs, limits::DecodeBudget(runs.size()), "four run-length stages: 96 MiB from 6 bytes"},
      {"<< /Filter [/FlateDecode /RL /RL /RL /RL] >>", Deflate(runs), limits::DecodeBudget(Deflate(runs).size()),
       "Flate before them"},
      {"<< /Filter [/RL /RL] >>", runs, 3 * 128 * 64, "within the budget: the whole output"},
      {"<< /Filter [/FlateDecode /RL] >>", flated, limits::DecodeBudget(flated.size()) - (40 << 20),
       "the run-length stage has what Flate left"},
  };
  for (const auto& row : rows) {
    const std::string decoded = MakeStream(structure, row.dictionary, row.data)->DecodeStreamData();
    EXPECT_LE(decoded.size(), row.most) << row.why;
    EXPECT_GE(decoded.size(), row.most / 2) << row.why;
    EXPECT_EQ(decoded.find_first_not_of('\x81'), std::string::npos) << row.why;
  }
}

TEST(PdxDecodeStreamData, ResolvesFilterAndParmsOnce) {
  TPDFStructure structure;
  TPDFObject* filter = structure.StringToObject("/FlateDecode");
  structure.OnResolveReference = [&](TPDFIndRef&, int32_t number, int32_t) { return number == 5 ? filter : nullptr; };
  TPDFStream* stream = MakeStream(structure, "<< /Filter 5 0 R >>", Deflate("abc"));
  EXPECT_EQ(stream->DecodeStreamData(), "abc");
}

}  // namespace
}  // namespace orv::pdx
