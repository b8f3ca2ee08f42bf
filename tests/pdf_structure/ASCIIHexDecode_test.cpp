/*
 * Checks hex decoding through TovASCIIHexStream over an in-memory source: digits of either case,
 * white space, the end marker, odd digit counts and non-digit characters. Further tests cover the
 * split between peeking and taking a byte, and the error Reset raises without a source.
 */
#include "ASCIIHexDecode.h"

#include <gtest/gtest.h>

#include "ASCIIHexStream.h"
#include "FilterTestHelpers.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

TEST(ASCIIHexDecode, Digits) {
  struct {
    std::string coded;
    std::string expected;
    const char* why;
  } cases[] = {
      {"48656C6C6F>", "Hello", "upper case digits"},
      {"48656c6c6f>", "Hello", "lower case digits"},
      {"4>", Hex("40"), "a lone digit before the end marker is followed by 0"},
      {"41 4 2>", "AB", "white space between the digits of a pair"},
      {"48656C6C6F", "Hello", "no end marker: the end of the source ends the data"},
      {"414", "A@", "a lone last digit without end marker is followed by 0"},
      {"41>42", "A", "nothing after the end marker is read"},
      {std::string("4\0\t\n\f\r 1>", 9), "A", "every white space character is skipped"},
      {"G1>", Hex("01"), "a first character that is no digit counts as 0"},
      {"4G>", Hex("40"), "a second character that is no digit adds nothing"},
      {">", "", "empty"},
      {"", "", "no data"},
  };
  for (const auto& c : cases) {
    TovASCIIHexStream stream(MemorySource(c.coded));
    EXPECT_EQ(ReadAll(stream), c.expected) << c.why;
  }
}

TEST(ASCIIHexDecode, LookCharAnswersTheByteGetCharThenTakes) {
  // LookChar returns the next decoded byte without taking it, so repeating it gives the same
  // answer. After the last byte before the end marker, it answers -1.
  TovASCIIHexStream stream(MemorySource("4142>"));
  stream.Reset();
  EXPECT_EQ(stream.LookChar(), 'A');
  EXPECT_EQ(stream.LookChar(), 'A');
  EXPECT_EQ(stream.GetChar(), 'A');
  EXPECT_EQ(stream.GetChar(), 'B');
  EXPECT_EQ(stream.LookChar(), -1);
}

TEST(ASCIIHexDecode, ResetWithoutSourceRaisesInvalidStream) {
  // Construction with a null source succeeds, and only Reset raises the error.
  TovASCIIHexStream stream(nullptr);
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
