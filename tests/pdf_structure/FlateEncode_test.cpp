/*
 * Checks the Flate encoder of TovFlateStream by compressing into an in-memory sink and decoding
 * the result through a second TovFlateStream over a memory source. WriteString compresses the
 * given text into the stream's own source. EncodeTo compresses the stream's whole source and
 * appends it to another stream after what that stream already holds. Both are expected to answer
 * the byte count the destination holds afterwards.
 */
#include "FlateEncode.h"

#include <gtest/gtest.h>

#include "FilterTestHelpers.h"
#include "FlateStream.h"
#include "MemoryStream.h"
#include "Streams.h"

namespace orv {
namespace {

using filtertest::MemorySource;
using filtertest::ReadAll;

std::string Inflate(const std::string& packed) {
  TovFlateStream stream(MemorySource(packed), 1, 1, 1, 8);
  return ReadAll(stream);
}

// Five thousand short path lines whose numbers cycle through i * 7 mod 613, repetitive enough that
// level 1 is expected to shrink them below a quarter.
std::string Sample() {
  std::string data;
  for (int i = 0; i < 5000; ++i) data += "0 0 m " + std::to_string(i * 7 % 613) + " l S\n";
  return data;
}

TEST(FlateEncode, WriteStringCompressesAtTheFastestLevelIntoTheSource) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovFlateStream stream(sink.stream, 1, 1, 1, 8);
  const std::string data = Sample();
  int32_t written = stream.WriteString(data);
  EXPECT_EQ(written, static_cast<int32_t>(sink.Bytes().size()));
  ASSERT_GE(sink.Bytes().size(), 2u);
  EXPECT_EQ(sink.Bytes().substr(0, 2), "\x78\x01");  // the header of level 1
  EXPECT_LT(sink.Bytes().size(), data.size() / 4);
  EXPECT_TRUE(Inflate(sink.Bytes()) == data);
}

TEST(FlateEncode, EncodeToCompressesTheWholeSourceAfterWhatTheDestinationHolds) {
  const std::string data = Sample();
  auto platform = std::make_shared<TMemoryStream>(data);
  TovFlateStream stream(std::make_shared<TovMemoryStream>(platform, 0, 0, false), 1, 1, 1, 8);
  platform->SetPosition(100);  // the whole source counts, not the rest
  filtertest::TSink sink = filtertest::MemorySink();
  sink.stream->WriteString("head");
  int32_t size = stream.EncodeTo(*sink.stream, 1);
  EXPECT_EQ(size, static_cast<int32_t>(sink.Bytes().size()));
  ASSERT_EQ(sink.Bytes().substr(0, 4), "head");
  EXPECT_TRUE(Inflate(sink.Bytes().substr(4)) == data);
}

TEST(FlateEncode, EmptyDataIsOneEmptyZlibStream) {
  filtertest::TSink sink = filtertest::MemorySink();
  TovFlateStream stream(sink.stream, 1, 1, 1, 8);
  stream.WriteString("");
  // Eight bytes: the two-byte header, a two-byte empty final block and the four-byte Adler-32
  // checksum.
  EXPECT_EQ(sink.Bytes().size(), 8u);
  EXPECT_EQ(Inflate(sink.Bytes()), "");
}

}  // namespace
}  // namespace orv
