/*
 * Checks the ASCII85 decoder by reading TovASCII85Stream from an in-memory source. The cases cover
 * whole and partial groups, the z shorthand, white space, the end marker and wrapping past 2^32. A
 * round trip checks Python's base64.a85encode output, and a last test checks the error Reset
 * raises without a source.
 */
#include "ASCII85Decode.h"

#include <gtest/gtest.h>

#include "ASCII85Stream.h"
#include "FilterTestHelpers.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

TEST(ASCII85Decode, Groups) {
  struct {
    std::string coded;
    std::string expected;
    const char* why;
  } cases[] = {
      {"9jqo^~>", "Man ", "one whole group"},
      {"9jqo~>", "Man", "four characters give three bytes"},
      {"9jqo", "Man", "no end marker: the end of the source ends the data"},
      {"z~>", std::string(4, '\0'), "z is four zero bytes"},
      {std::string("9j qo\r\n^\t\f\0BlbD-~>", 18), "Man is d", "white space is skipped"},
      {"9jqo^~>BlbD-", "Man ", "nothing after the end marker is read"},
      {"9~>", "", "a single character gives nothing"},
      {"~>", "", "an empty group"},
      {"s8W-!~>", Hex("FF FF FF FF"), "the largest group"},
      {"uuuuu~>", Hex("08 78 0E C4"), "a group past 2^32 wraps"},
      {"9jz", Hex("4D 62"), "z inside a group counts as a character"},
  };
  for (const auto& c : cases) {
    TovASCII85Stream stream(MemorySource(c.coded));
    EXPECT_EQ(ReadAll(stream), c.expected) << c.why;
  }
}

TEST(ASCII85Decode, PythonEncodingDecodesExactly) {
  std::string coded = filtertest::RunPython(
      "import base64, sys; sys.stdout.buffer.write(base64.a85encode(bytes(range(256)) * 9 + b'tail', "
      "wrapcol=70, adobe=True)[2:])");
  std::string expected;
  for (int i = 0; i < 256 * 9; ++i) expected.push_back(static_cast<char>(i % 256));
  TovASCII85Stream stream(MemorySource(coded));
  EXPECT_EQ(ReadAll(stream), expected + "tail");
}

TEST(ASCII85Decode, ResetWithoutSourceRaisesInvalidStream) {
  TovASCII85Stream stream(nullptr);
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
