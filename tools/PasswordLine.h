#pragma once

#include <string>

namespace orv {

// The first line of standard input, for a password that must not appear on
// the command line, where any user can read it in the process list. A CR
// before the line end is dropped; at most limits::kMaxToolPasswordInput
// bytes are read. Empty at once when the input is empty.
std::string ReadPasswordLine();

}  // namespace orv
