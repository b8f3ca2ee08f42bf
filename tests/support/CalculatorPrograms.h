#pragma once

#include <cstddef>
#include <string>

namespace orvtest {

// A valid calculator program, braces included, of at least bytes: body after
// a run of steps that leave the stack as it was, as long generated programs
// carry branches the inputs at hand never take.
std::string LongCalculatorProgram(size_t bytes, const std::string& body);

}  // namespace orvtest
