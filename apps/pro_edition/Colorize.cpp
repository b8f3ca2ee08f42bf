/*
 * Multiplies each of a colour's three low bytes by a percentage clamped to 0–100 and packs them
 * again, so the top byte comes out zero.
 */
#include "Colorize.h"

#include <algorithm>
#include <cmath>

namespace orv {

uint32_t ScaleColor(uint32_t color, int percent) {
  const double factor = std::clamp(percent, 0, 100) / 100.0;
  uint32_t scaled = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double channel = static_cast<double>((color >> shift) & 0xFF) * factor;
    scaled |= static_cast<uint32_t>(std::nearbyint(channel)) << shift;
  }
  return scaled;
}

}  // namespace orv
