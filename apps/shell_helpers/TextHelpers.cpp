/*
 * Both helpers work byte by byte in ASCII: the comparison lowers only A to Z, so any other byte,
 * UTF-8 included, must match exactly.
 */
#include "TextHelpers.h"

#include <algorithm>

namespace orv {

namespace {

// The unsigned cast keeps bytes of 128 and up, as in UTF-8 text, from counting as blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace orv
