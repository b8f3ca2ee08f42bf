/*
 * Reads standard input one byte at a time until a newline, end of input or the size limit.
 */
#include "PasswordLine.h"

#include <cstdio>
#include <iostream>

#include "Limits.h"

namespace orv {

std::string ReadPasswordLine() {
  std::string line;
  for (int c; line.size() < limits::kMaxToolPasswordInput && (c = std::cin.get()) != EOF && c != '\n';)
    line += static_cast<char>(c);
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

}  // namespace orv
