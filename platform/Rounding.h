#pragma once

#include <cstdint>

namespace orv {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2); values outside the 64-bit range saturate, NaN gives 0.
int64_t RoundHalfEven(long double value);

}  // namespace orv
