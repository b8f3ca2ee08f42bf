#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orv::pdx {

// Widths of 16-bit codes held as the ranges a file gives them, so that its
// cost follows the size of the list and not the codes it claims. Readers
// resolve overlapping ranges alike: sorted by their first code, a code
// takes the range with the greatest first code not above it (of equal
// firsts the one added last), and has no width of its own when that range
// ends before it.
class TPdxWidthLookup {
 public:
  struct TRange {
    uint16_t First;
    uint16_t Last;
    int32_t Width;
  };

  void Add(uint16_t first, uint16_t last, int32_t width);
  // Fallback when no range gives the code a width.
  int32_t WidthOf(uint32_t code, int32_t fallback) const;
  size_t CodeCount() const { return ranges_.size(); }

 private:
  void Sort() const;

  // Sorted on the first lookup after an addition; a font is used by the
  // one thread that renders.
  mutable std::vector<TRange> ranges_;
  mutable bool sorted_ = false;
};

}  // namespace orv::pdx
