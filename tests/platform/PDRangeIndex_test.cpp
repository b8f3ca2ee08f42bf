/*
 * Checks that TovPDRangeIndex::Find gives the position of the first range, in the order given,
 * whose closed interval holds a code, or nothing when none does. It is tried first on chosen edge
 * cases, then against a plain scan over random overlapping ranges.
 */
#include "PDRangeIndex.h"

#include <gtest/gtest.h>

#include <random>

namespace orv {
namespace {

using TRanges = std::vector<std::pair<int64_t, int64_t>>;

// The plain scan the index stands in for: the first range holding the code.
std::optional<size_t> FirstHolding(const TRanges& ranges, int32_t code) {
  // Both ends count, and a range whose low end exceeds its high end holds no code, so the scan
  // passes over it.
  for (size_t i = 0; i < ranges.size(); ++i)
    if (ranges[i].first <= code && code <= ranges[i].second) return i;
  return std::nullopt;
}

TEST(PDRangeIndex, AnswersTheFirstRangeHoldingTheCode) {
  struct Case {
    TRanges ranges;
    int32_t code;
    std::optional<size_t> expected;
    const char* why;
  };
  const Case cases[] = {
      {{}, 5, std::nullopt, "no ranges"},
      {{{10, 20}}, 9, std::nullopt, "below the only range"},
      {{{10, 20}}, 10, 0, "its low end"},
      {{{10, 20}}, 20, 0, "its high end"},
      {{{10, 20}}, 21, std::nullopt, "above it"},
      {{{10, 20}, {0, 100}}, 15, 0, "the earlier range wins inside both"},
      {{{10, 20}, {0, 100}}, 50, 1, "the later range answers outside the earlier"},
      {{{0, 100}, {10, 20}}, 15, 0, "a range inside an earlier one never answers"},
      {{{20, 10}, {0, 100}}, 15, 1, "an empty range is skipped"},
      {{{0, 4}, {6, 9}, {0, 9}}, 5, 2, "the gap between two earlier ranges"},
      {{{INT32_MIN, INT32_MAX}}, INT32_MAX, 0, "the widest range"},
  };
  for (const Case& c : cases) EXPECT_EQ(TovPDRangeIndex(c.ranges).Find(c.code), c.expected) << c.why;
}

TEST(PDRangeIndex, AgreesWithThePlainScanOnOverlappingRanges) {
  std::mt19937 random(19);
  std::uniform_int_distribution<int32_t> point(0, 300), length(0, 40);
  for (int round = 0; round < 50; ++round) {
    TRanges ranges;
    for (int i = 0; i < 60; ++i) {
      int32_t low = point(random);
      // Low is 0 to 300 and high is low minus 5 to low plus 35, so highs reach 335 and the codes
      // -2 to 349 probe below, within and above every range.
      ranges.emplace_back(low, low + length(random) - 5);  // a few come out empty
    }
    TovPDRangeIndex index(ranges);
    for (int32_t code = -2; code < 350; ++code) ASSERT_EQ(index.Find(code), FirstHolding(ranges, code)) << code;
  }
}

}  // namespace
}  // namespace orv
