#pragma once

#include <cstdint>

namespace orv {

// A colour as 0x00BBGGRR scaled to percent (up to 100) of each of red, green
// and blue, rounded to the nearest integer, halves to even: the darker
// shade of every second list row.
uint32_t ScaleColor(uint32_t color, int percent);

}  // namespace orv
