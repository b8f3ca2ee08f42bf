#include "Rounding.h"

#include <cmath>

#include "CheckedMath.h"

namespace orv {

int64_t RoundHalfEven(long double value) {
  // Halves away from zero, then a half brought back to the even neighbour:
  // the rounding mode is neither read nor changed, which costs more than
  // the rounding where lines of text are compared by the million.
  long double rounded = std::round(value);
  if (std::fabs(rounded - value) == 0.5L) rounded = 2 * std::round(value / 2);
  return SaturateCast<int64_t>(rounded);
}

}  // namespace orv
