/*
 * Checks hex encoding through TovASCIIHexStream::EncodeTo into an in-memory sink. It covers byte
 * limits, line breaks and the closing end marker, and a round trip through the decoder.
 */
#include "ASCIIHexEncode.h"

#include <gtest/gtest.h>

#include "ASCIIHexStream.h"
#include "FilterTestHelpers.h"

namespace orv {
namespace {

// A count of 0 encodes the whole source, and the returned count must equal the bytes that reached
// the sink.
std::string EncodeHex(const std::string& data, int32_t count) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovASCIIHexStream stream(filtertest::MemorySource(data));
  int32_t written = stream.EncodeTo(*sink.stream, count);
  EXPECT_EQ(written, static_cast<int32_t>(sink.Bytes().size()));
  return sink.Bytes();
}

TEST(ASCIIHexEncode, PairsLinesAndEndMarker) {
  std::string pairs64;
  for (int i = 0; i < 64; ++i) pairs64 += "AB";
  struct {
    std::string data;
    int32_t count;
    std::string expected;
    const char* why;
  } cases[] = {
      {"Hello", 0, "48656C6C6F>", "count 0 encodes to the end"},
      {"Hello", 2, "4865>", "count limits the bytes"},
      {"", 0, ">", "empty data is the end marker"},
      {std::string(64, '\xAB') + "\x01", 0, pairs64 + "\r01>", "a carriage return before the 65th byte"},
      {std::string(64, '\xAB'), 0, pairs64 + ">", "none after the 64th"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeHex(c.data, c.count), c.expected) << c.why;
}

TEST(ASCIIHexEncode, OutputDecodesBack) {
  std::string data;
  // The product is cut to a char, so the 1000 bytes cycle through many byte values.
  for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i * 31));
  TovASCIIHexStream decoder(filtertest::MemorySource(EncodeHex(data, 0)));
  EXPECT_EQ(filtertest::ReadAll(decoder), data);
}

}  // namespace
}  // namespace orv
