#include "Rounding.h"

#include <cfenv>
#include <cmath>

#include "CheckedMath.h"

namespace orv {

int64_t RoundHalfEven(long double value) {
  // rint rounds with the current mode; halves go to even only under
  // FE_TONEAREST, so set it for the call and put the caller's mode back.
  // Setting the mode costs more than the rounding: only when it differs.
  // (nearbyint would give the same value, saving and restoring the whole
  // floating-point environment to keep the inexact flag clear.)
  const int saved = std::fegetround();
  if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  long double rounded = std::rint(value);
  if (saved != FE_TONEAREST) std::fesetround(saved);
  return SaturateCast<int64_t>(rounded);
}

}  // namespace orv
