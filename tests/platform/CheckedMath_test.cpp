/*
 * Tests CheckedMul, which gives an empty optional on overflow or a negative factor, SaturateCast,
 * which clamps to the target range, and the decode budget's floor and cap.
 */
#include "CheckedMath.h"
#include "Limits.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(CheckedMath, ProductOverflowIsEmpty) {
  EXPECT_EQ(CheckedMul(3, 4, 5).value(), 60u);
  EXPECT_FALSE(CheckedMul(0x7fffffffLL, 0x7fffffffLL, 0x7fffffffLL).has_value());
  // A negative factor fails rather than giving a signed product.
  EXPECT_FALSE(CheckedMul(-1, 5).has_value());
  EXPECT_EQ(CheckedMul(0, 0x7fffffffLL).value(), 0u);
}

TEST(CheckedMath, SaturateCastClampsBothEnds) {
  EXPECT_EQ(SaturateCast<int32_t>(1e12), INT32_MAX);
  EXPECT_EQ(SaturateCast<int32_t>(-1e12), INT32_MIN);
  EXPECT_EQ(SaturateCast<int32_t>(int64_t{1} << 40), INT32_MAX);
  EXPECT_EQ(SaturateCast<uint8_t>(-5), 0);
  // Inside the range a double is truncated, so 12.7 gives 12.
  EXPECT_EQ(SaturateCast<int32_t>(12.7), 12);
}

TEST(Limits, DecodeBudgetHasFloorAndCap) {
  EXPECT_EQ(limits::DecodeBudget(10), limits::kDecodeFloor);
  EXPECT_EQ(limits::DecodeBudget(1ull << 40), limits::kDecodeCap);
  // Between floor and cap the budget is 1024 times the input: 256 KiB gives 256 MiB.
  EXPECT_EQ(limits::DecodeBudget(256ull << 10), 256ull << 20);
}

}  // namespace
}  // namespace orv
