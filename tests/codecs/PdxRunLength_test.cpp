/*
 * Each case gives an input, an output cap, the expected output and how many input bytes the
 * decoding consumes. RunLengthDecode and RunLengthDataLength run on the same case, so the bytes
 * counted always match the bytes decoded.
 */
#include "PdxRunLength.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::pdx {
namespace {

// cap is the largest output wanted; std::string::npos leaves the output unlimited.
struct RunLengthCase {
  std::string input;
  size_t cap;
  std::string expected;
  size_t read;  // bytes of the input the decoding takes
  const char* why;
};

TEST(PdxRunLength, DecodesLiteralsRunsAndEnds) {
  const RunLengthCase cases[] = {
      {std::string("\x02" "ABC" "\xFE" "x" "\x80", 7), std::string::npos, "ABCxxx", 7, "literal then run, 128 ends"},
      {std::string("\x00" "A" "\x80" "\x00" "B", 5), std::string::npos, "A", 3, "nothing after the end byte counts"},
      {std::string("\x05" "AB", 3), std::string::npos, "AB", 3, "literal cut short by the input"},
      {std::string("\xFF", 1), std::string::npos, "", 1, "run byte missing"},
      {std::string("\x81" "z", 2), std::string::npos, std::string(128, 'z'), 2, "longest run"},
      {std::string("\x81" "z" "\x81" "y", 4), 130, std::string(128, 'z') + "yy", 4,
       "output capped at the image size"},
      {std::string("\x03" "ABCD" "\x80", 6), 2, "AB", 5, "literal capped too: the end byte is not reached"},
  };
  // In the first case, \x02 copies the three bytes ABC, \xFE repeats x three times and \x80 stops,
  // so all 7 bytes are read.
  for (const auto& c : cases) {
    EXPECT_EQ(RunLengthDecode(c.input, c.cap), c.expected) << c.why;
    EXPECT_EQ(RunLengthDataLength(c.input, c.cap), c.read) << c.why;
  }
}

}  // namespace
}  // namespace orv::pdx
