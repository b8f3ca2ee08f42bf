#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace orv::pdx {

// Values of 16-bit codes held as the ranges a file gives them, so that its
// cost follows the size of the list and not the codes it claims. Readers
// resolve overlapping ranges alike: sorted by their first code, a code
// takes the range with the greatest first code not above it (of equal
// firsts the one added last), and has no value of its own when that range
// ends before it.
template <class T>
class TPdxRangeLookup {
 public:
  struct TRange {
    uint16_t First;
    uint16_t Last;
    T Value;
  };

  void Add(uint16_t first, uint16_t last, T value) {
    sorted_ = false;
    ranges_.push_back({first, last, value});
  }
  // Null when no range gives the code a value.
  const T* Find(uint32_t code) const {
    Sort();
    const auto after =
        std::upper_bound(ranges_.begin(), ranges_.end(), code, [](uint32_t c, const TRange& r) { return c < r.First; });
    if (after == ranges_.begin()) return nullptr;
    const TRange& range = *std::prev(after);
    return code <= range.Last ? &range.Value : nullptr;
  }
  size_t CodeCount() const { return ranges_.size(); }

 private:
  // Stable: of ranges with one first code, the one added last decides.
  void Sort() const {
    if (sorted_) return;
    std::stable_sort(ranges_.begin(), ranges_.end(), [](const TRange& a, const TRange& b) { return a.First < b.First; });
    sorted_ = true;
  }

  // Sorted on the first lookup after an addition; a font is used by the
  // one thread that renders.
  mutable std::vector<TRange> ranges_;
  mutable bool sorted_ = false;
};

// Widths of codes.
class TPdxWidthLookup : public TPdxRangeLookup<int32_t> {
 public:
  // Fallback when no range gives the code a width.
  int32_t WidthOf(uint32_t code, int32_t fallback) const {
    const int32_t* width = Find(code);
    return width ? *width : fallback;
  }
};

}  // namespace orv::pdx
