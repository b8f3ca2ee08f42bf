/*
 * Checks that two TSeededRandom with one seed give equal values in [0, n), and that n of 1 or 0
 * gives 0.
 */
#include "RandomSource.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TSeededRandomTest, SameSeedSameNumbersWithinRange) {
  TSeededRandom first(5), second(5);
  for (int i = 0; i < 100; ++i) {
    int value = first.Random(10000);
    EXPECT_EQ(value, second.Random(10000));
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 10000);
  }
  EXPECT_EQ(first.Random(1), 0);
  EXPECT_EQ(first.Random(0), 0);
}

}  // namespace
}  // namespace orv
