#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orv {

// Which of a list of overlapping code ranges answers for a code, when their
// order decides (a CMap's last range wins, a /W array's first): built once
// in O(n log n), asked in O(log n), so a table of millions of ranges costs no
// scan per character.
class TovPDRangeIndex {
 public:
  TovPDRangeIndex() = default;
  // ranges as (low, high), first in precedence first; empty ones (low > high)
  // never answer.
  explicit TovPDRangeIndex(const std::vector<std::pair<int64_t, int64_t>>& ranges);

  // Position in that list of the range that answers for code; nullopt when
  // none holds it.
  std::optional<size_t> Find(int64_t code) const;

 private:
  // Disjoint, sorted by low.
  struct TPiece {
    int64_t low;
    int64_t high;
    size_t range;
  };
  std::vector<TPiece> pieces_;
};

}  // namespace orv
