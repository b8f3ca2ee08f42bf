/*
 * Draws uniform integers from a Mersenne Twister engine, seeded either with a given value or with
 * entropy mixed with the clock.
 */
#include "RandomSource.h"

#include <chrono>

namespace orv {

TSeededRandom::TSeededRandom()
    : engine_(std::random_device{}() ^
              static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

int TSeededRandom::Random(int range) {
  if (range <= 1) return 0;
  return std::uniform_int_distribution<int>(0, range - 1)(engine_);
}

}  // namespace orv
