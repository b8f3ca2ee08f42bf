#include "PdxRunLength.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::pdx {
namespace {

struct RunLengthCase {
  std::string input;
  size_t cap;
  std::string expected;
  const char* why;
};

TEST(PdxRunLength, DecodesLiteralsRunsAndEnds) {
  const RunLengthCase cases[] = {
      {std::string("\x02" "ABC" "\xFE" "x" "\x80", 7), std::string::npos, "ABCxxx", "literal then run, 128 ends"},
      {std::string("\x00" "A" "\x80" "\x00" "B", 5), std::string::npos, "A", "nothing after the end byte counts"},
      {std::string("\x05" "AB", 3), std::string::npos, "AB", "literal cut short by the input"},
      {std::string("\xFF", 1), std::string::npos, "", "run byte missing"},
      {std::string("\x81" "z", 2), std::string::npos, std::string(128, 'z'), "longest run"},
      {std::string("\x81" "z" "\x81" "y", 4), 130, std::string(128, 'z') + "yy", "output capped at the image size"},
      {std::string("\x03" "ABCD", 5), 2, "AB", "literal capped too"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunLengthDecode(c.input, c.cap), c.expected) << c.why;
}

}  // namespace
}  // namespace orv::pdx
