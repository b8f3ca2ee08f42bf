/*
 * Reserves a claimed size up front, and trims it when output fills under half the capacity.
 */
#include "PdxClaimedOutput.h"

namespace orv::pdx {

void ReserveClaimed(std::string& out, size_t claimed) { out.reserve(claimed); }

void TrimClaimed(std::string& out) {
  if (out.capacity() / 2 > out.size()) out.shrink_to_fit();
}

}  // namespace orv::pdx
