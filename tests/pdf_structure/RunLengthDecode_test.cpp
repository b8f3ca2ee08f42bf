/*
 * Checks TovRunLengthStream decoding. A length byte n from 0 to 127 copies the next n+1 bytes, 129
 * to 255 repeats the next byte 257−n times, and 128 ends the data. It also checks peeking with
 * LookChar and a stream without a source.
 */
#include "RunLengthDecode.h"

#include <gtest/gtest.h>

#include "FilterTestHelpers.h"
#include "RunLengthStream.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

// For example, FE is 254, so 42 repeats 257−254 = 3 times. 7F copies 127+1 = 128 bytes.
TEST(RunLengthDecode, Packets) {
  struct {
    std::string coded;
    std::string expected;
    const char* why;
  } cases[] = {
      {Hex("00 41 FE 42 80"), Hex("41 42 42 42"), "literal of one, repeat of three, end"},
      {Hex("00 41 80 00 43"), Hex("41"), "128 ends the data"},
      {Hex("02 41 42 43"), Hex("41 42 43"), "the end of the source ends the data"},
      {Hex("81 7A"), std::string(128, 'z'), "129 repeats 128 times"},
      {Hex("FF 7A 80"), "zz", "255 repeats twice"},
      {Hex("7F") + std::string(128, 'y'), std::string(128, 'y'), "127 copies 128 bytes"},
      {Hex("04 41 42"), Hex("41 42"), "a literal cut short keeps the bytes it has"},
      {Hex("00 41 FD"), Hex("41"), "a repeat without its byte gives nothing"},
      {"", "", "no data"},
  };
  for (const auto& c : cases) {
    TovRunLengthStream stream(MemorySource(c.coded));
    EXPECT_EQ(ReadAll(stream), c.expected) << c.why;
    // The second pass must decode from the start again, not go on from the end.
    EXPECT_EQ(ReadAll(stream), c.expected) << "after Reset: " << c.why;
  }
}

TEST(RunLengthDecode, LookCharAnswersTheByteGetCharThenTakes) {
  TovRunLengthStream stream(MemorySource(Hex("00 41 FE 42 80")));
  stream.Reset();
  // LookChar must return the next byte without using it up, even inside a repeat packet.
  EXPECT_EQ(stream.LookChar(), 0x41);
  EXPECT_EQ(stream.GetChar(), 0x41);
  EXPECT_EQ(stream.LookChar(), 0x42);
  EXPECT_EQ(stream.LookChar(), 0x42);
  EXPECT_EQ(stream.GetChar(), 0x42);
}

TEST(RunLengthDecode, ResetWithoutSourceRaisesInvalidStream) {
  TovRunLengthStream stream(nullptr);
  // A null source is only noticed when Reset is called.
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
