/*
 * Answers a code's width from ranges added in any order. Add marks the list unsorted, and the next
 * lookup sorts it once by first code. A binary search then takes the last range whose first code
 * is not above the code.
 */
#include "PdxWidthLookup.h"

#include <algorithm>

namespace orv::pdx {

void TPdxWidthLookup::Add(uint16_t first, uint16_t last, int32_t width) {
  sorted_ = false;
  ranges_.push_back({first, last, width});
}

// Stable: of ranges with one first code, the one added last decides.
void TPdxWidthLookup::Sort() const {
  if (sorted_) return;
  std::stable_sort(ranges_.begin(), ranges_.end(), [](const TRange& a, const TRange& b) { return a.First < b.First; });
  sorted_ = true;
}

int32_t TPdxWidthLookup::WidthOf(uint32_t code, int32_t fallback) const {
  Sort();
  const auto after =
      std::upper_bound(ranges_.begin(), ranges_.end(), code, [](uint32_t c, const TRange& r) { return c < r.First; });
  if (after == ranges_.begin()) return fallback;
  const TRange& range = *std::prev(after);
  // Example: with ranges 10–20 and 15–16, code 18 takes 15–16, which ends before it, so the
  // fallback is returned.
  return code <= range.Last ? range.Width : fallback;
}

}  // namespace orv::pdx
