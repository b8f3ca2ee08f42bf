#include "DecodeBudget.h"

#include <gtest/gtest.h>

#include "Limits.h"

namespace orv {
namespace {

TEST(DecodeBudget, OutputGrowsWithTheInputBetweenFloorAndCap) {
  struct {
    uint64_t consumed;
    uint64_t allowed;
    const char* why;
  } cases[] = {
      {0, limits::kDecodeFloor, "the floor before any input"},
      {1000, limits::kDecodeFloor, "small input stays at the floor"},
      {limits::kDecodeFloor / limits::kDecodeRatio * 2, limits::kDecodeFloor * 2, "the ratio past the floor"},
      {limits::kDecodeCap, limits::kDecodeCap, "never past the cap"},
  };
  for (const auto& c : cases) {
    TovDecodeBudget budget;
    budget.Consume(c.consumed);
    EXPECT_TRUE(budget.Produce(c.allowed)) << c.why;
    EXPECT_FALSE(budget.Produce(1)) << c.why;
  }
}

TEST(DecodeBudget, RefusedOutputIsNotBookedAndRestartClears) {
  TovDecodeBudget budget;
  EXPECT_TRUE(budget.Produce(limits::kDecodeFloor - 10));
  EXPECT_FALSE(budget.Produce(11));
  EXPECT_TRUE(budget.Produce(10));
  budget.Restart();
  EXPECT_TRUE(budget.Produce(limits::kDecodeFloor));
}

}  // namespace
}  // namespace orv
