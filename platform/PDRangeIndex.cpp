#include "PDRangeIndex.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace orv {

TovPDRangeIndex::TovPDRangeIndex(const std::vector<std::pair<int64_t, int64_t>>& ranges) {
  // The codes taken so far, as merged intervals: each range keeps only its
  // gaps between them, and the intervals it meets merge into one, so every
  // interval is walked over once before it is merged away.
  std::map<int64_t, int64_t> taken;
  for (size_t i = 0; i < ranges.size(); ++i) {
    const int64_t low = ranges[i].first, high = ranges[i].second;
    if (low > high) continue;
    auto it = taken.upper_bound(low);
    if (it != taken.begin() && std::prev(it)->second + 1 >= low) --it;
    int64_t next = low, mergedLow = low, mergedHigh = high;
    while (it != taken.end() && it->first <= high + 1) {
      if (it->first > next) pieces_.push_back({next, std::min(high, it->first - 1), i});
      next = std::max(next, it->second + 1);
      mergedLow = std::min(mergedLow, it->first);
      mergedHigh = std::max(mergedHigh, it->second);
      it = taken.erase(it);
    }
    if (next <= high) pieces_.push_back({next, high, i});
    taken[mergedLow] = mergedHigh;
  }
  std::sort(pieces_.begin(), pieces_.end(), [](const TPiece& a, const TPiece& b) { return a.low < b.low; });
}

std::optional<size_t> TovPDRangeIndex::Find(int64_t code) const {
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), code,
                                [](int64_t value, const TPiece& piece) { return value < piece.low; });
  if (after == pieces_.begin()) return std::nullopt;
  const TPiece& piece = *std::prev(after);
  if (code > piece.high) return std::nullopt;
  return piece.range;
}

}  // namespace orv
