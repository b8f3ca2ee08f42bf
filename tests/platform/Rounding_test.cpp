/*
 * Checks RoundHalfEven from long double to int64_t: halves go to the even neighbour on both sides
 * of zero, out-of-range values clamp to INT64_MIN or INT64_MAX, NaN gives 0, and the caller's
 * rounding mode survives the call.
 */
#include "Rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

namespace orv {
namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    long double value;
    int64_t rounded;
  } cases[] = {{0.5L, 0},  {1.5L, 2},   {2.5L, 2},   {3.5L, 4},  {-0.5L, 0}, {-1.5L, -2},
               {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-7.6L, -8}, {1e30L, INT64_MAX}, {-1e30L, INT64_MIN}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << static_cast<double>(c.value);
  EXPECT_EQ(RoundHalfEven(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(Rounding, TheCallersRoundingModeIsKept) {
  std::fesetround(FE_UPWARD);
  EXPECT_EQ(RoundHalfEven(2.5L), 2);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // Sets the default mode back so later tests round to nearest.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
}  // namespace orv
