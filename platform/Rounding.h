#pragma once

#include <cstdint>
#include <string>

namespace orv {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2); values outside the 64-bit range saturate, NaN gives 0.
int64_t RoundHalfEven(long double value);

// x with at least minInteger integer digits and minFraction to maxFraction
// decimals, halves away from zero, written with the given decimal point.
std::string FormatPicture(double x, int minInteger, int minFraction, int maxFraction, char point);

}  // namespace orv
