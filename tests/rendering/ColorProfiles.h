#pragma once

#include <string>

// ICC profiles made for the tests with Little CMS, so that no profile file
// is needed.
namespace orvtest {

// A wide-gamut RGB space: primaries near the spectrum's edge, gamma 1.8,
// white D50. Its colours are far from the same numbers in sRGB.
std::string WideGamutRgbProfile();

// A printing CMYK space of inks that are not the ideal ones (a greenish
// cyan, a bluish magenta, a warm yellow, a black that is not quite black),
// its colours a 9-point table to Lab.
std::string InkCmykProfile();

}  // namespace orvtest
