/*
 * Checks that TovDecodeBudget grants output in proportion to the input booked through Consume,
 * never below a floor and never above a cap. Produce books the output and returns false when it
 * would pass the allowance. Budgets joined to a chain share one allowance, which is set by what
 * the first filter reads.
 */
#include "DecodeBudget.h"

#include <gtest/gtest.h>

#include <memory>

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
  // Each case uses a fresh budget: Produce of exactly the allowance succeeds, and one byte more
  // fails. With consumed = floor / ratio × 2 the allowance is 2 × floor, that is, consumed ×
  // ratio.
  for (const auto& c : cases) {
    TovDecodeBudget budget;
    budget.Consume(c.consumed);
    EXPECT_TRUE(budget.Produce(c.allowed)) << c.why;
    EXPECT_FALSE(budget.Produce(1)) << c.why;
  }
}

TEST(DecodeBudget, RefusedOutputIsNotBookedAndRestartClears) {
  TovDecodeBudget budget;
  // Of the floor, floor - 10 is granted and 10 are left. A request of 11 is refused whole and
  // books nothing, so 10 still fits.
  EXPECT_TRUE(budget.Produce(limits::kDecodeFloor - 10));
  EXPECT_FALSE(budget.Produce(11));
  EXPECT_TRUE(budget.Produce(10));
  budget.Restart();
  EXPECT_TRUE(budget.Produce(limits::kDecodeFloor));
}

// The filters of a chain share one budget, that of what the first of them
// reads, for all they give together.
TEST(DecodeBudget, AChainSharesTheBudgetOfWhatItsFirstFilterReads) {
  auto chain = std::make_shared<TovDecodeBudget>();
  TovDecodeBudget first;
  TovDecodeBudget later;
  first.JoinChain(chain, true);
  later.JoinChain(chain, false);
  // Only the first filter's input sets the chain's allowance, here 2 × floor. The large Consume on
  // later adds nothing to it.
  first.Consume(limits::kDecodeFloor / limits::kDecodeRatio * 2);
  later.Consume(limits::kDecodeCap);
  EXPECT_TRUE(first.Produce(limits::kDecodeFloor));
  EXPECT_TRUE(later.Produce(limits::kDecodeFloor)) << "past the floor with what the first filter read";
  // The two grants of floor each have used up the 2 × floor between them.
  EXPECT_FALSE(later.Produce(1)) << "the chain's budget spent, not the filter's own";
  first.Restart();
  EXPECT_TRUE(later.Produce(1)) << "the first filter's restart starts the chain again";
}

}  // namespace
}  // namespace orv
