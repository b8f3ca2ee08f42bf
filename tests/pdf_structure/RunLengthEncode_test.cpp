/*
 * Checks the run-length encoder of TovRunLengthStream: the packets it writes for literals and
 * repeats, the output cap, and a round trip through the decoder.
 */
#include "RunLengthEncode.h"

#include <gtest/gtest.h>

#include "FilterTestHelpers.h"
#include "RunLengthStream.h"

namespace orv {
namespace {

using filtertest::Hex;

// Encodes into a memory sink and checks that the count EncodeTo returns matches the bytes actually
// written.
std::string EncodeRuns(const std::string& data, int32_t count) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovRunLengthStream stream(filtertest::MemorySource(data));
  int32_t written = stream.EncodeTo(*sink.stream, count);
  EXPECT_EQ(written, static_cast<int32_t>(sink.Bytes().size()));
  return sink.Bytes();
}

// For "ABCDD", the literal header is 02 (three bytes minus one) and the repeat header is FF
// (257−2). 130 x's give 81 (257−128) and then FF for the 2 left over. With a count of 3, the
// output stops after three bytes, even though FE then lacks its byte.
TEST(RunLengthEncode, Packets) {
  struct {
    std::string data;
    int32_t count;
    std::string expected;
    const char* why;
  } cases[] = {
      {"ABBBC", 100, Hex("00 41 FE 42 00 43"), "a literal stops before a pair"},
      {"ABCDD", 100, Hex("02 41 42 43 FF 44"), "literal of three, repeat of two"},
      {std::string(130, 'x'), 100, Hex("81 78 FF 78"), "repeats of at most 128"},
      {"Z", 100, Hex("00 5A"), "a lone last byte"},
      {"ABBBC", 3, Hex("00 41 FE"), "at most count bytes"},
      {"", 100, "", "no data, no end-of-data byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeRuns(c.data, c.count), c.expected) << c.why;
}

TEST(RunLengthEncode, OutputDecodesBack) {
  std::string data;
  // Each 300-byte stretch starts with 150 bytes cycling through 0 to 6, which suits literals. The
  // rest take i/40, which gives runs of up to 40 equal bytes.
  for (int i = 0; i < 4000; ++i) data.push_back(static_cast<char>(i % 300 < 150 ? i % 7 : i / 40));
  TovRunLengthStream decoder(filtertest::MemorySource(EncodeRuns(data, 1 << 20)));
  EXPECT_EQ(filtertest::ReadAll(decoder), data);
}

}  // namespace
}  // namespace orv
