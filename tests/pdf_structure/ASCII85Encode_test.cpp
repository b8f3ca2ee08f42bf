/*
 * Checks ASCII85 encoding through TovASCII85Stream::EncodeTo, writing to an in-memory sink while a
 * byte count limits how much input is read. Output that is decoded again must match the input.
 */
#include "ASCII85Encode.h"

#include <gtest/gtest.h>

#include "ASCII85Stream.h"
#include "FilterTestHelpers.h"

namespace orv {
namespace {

// The helper also checks that the count EncodeTo returns equals the number of bytes that reached
// the sink.
std::string Encode85(const std::string& data, int32_t count) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovASCII85Stream stream(filtertest::MemorySource(data));
  int32_t written = stream.EncodeTo(*sink.stream, count);
  EXPECT_EQ(written, static_cast<int32_t>(sink.Bytes().size()));
  return sink.Bytes();
}

TEST(ASCII85Encode, Groups) {
  // A partial last group of n bytes gives n + 1 characters, so three bytes give four. The z
  // shorthand is used only for a whole group of four zero bytes.
  struct {
    std::string data;
    int32_t count;
    std::string expected;
    const char* why;
  } cases[] = {
      {"Man sure", 8, "9jqo^F*2M7", "two whole groups"},
      {std::string(8, '\0'), 8, "zz", "zero groups are z"},
      {"Man sure", 4, "9jqo^", "count limits the bytes read"},
      {"Man sure", 0, "", "count 0 reads nothing"},
      {"Man", 3, "9jqo", "a partial last group is kept, one character per byte and one more"},
      {std::string(3, '\0'), 3, "!!!!", "a partial zero group is not z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode85(c.data, c.count), c.expected) << c.why;
}

TEST(ASCII85Encode, OutputDecodesBack) {
  std::string data;
  // Multiplying by (i % 5 != 0) zeroes every fifth byte, mixing zero bytes among others. With 3001
  // bytes the last group holds a single byte.
  for (int i = 0; i < 3001; ++i) data.push_back(static_cast<char>(i * 37 % 256 * (i % 5 != 0)));
  TovASCII85Stream decoder(filtertest::MemorySource(Encode85(data, static_cast<int32_t>(data.size()))));
  EXPECT_EQ(filtertest::ReadAll(decoder), data);
}

}  // namespace
}  // namespace orv
