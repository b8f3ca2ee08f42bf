#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace orv {

// Product of non-negative sizes from a file; empty on overflow or a negative factor.
template <typename... T>
std::optional<uint64_t> CheckedMul(T... factors) {
  uint64_t product = 1;
  for (long long f : {static_cast<long long>(factors)...}) {
    if (f < 0) return std::nullopt;
    if (f != 0 && product > std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(f)) return std::nullopt;
    product *= static_cast<uint64_t>(f);
  }
  return product;
}

// Narrowing that saturates instead of wrapping.
template <typename To, typename From>
constexpr To SaturateCast(From value) {
  if constexpr (std::numeric_limits<From>::is_integer) {
    if (std::cmp_less(value, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(value, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
  } else {
    if (!(value == value)) return To{};
    if (value <= static_cast<From>(std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (value >= static_cast<From>(std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(value);
  }
}

// Nearest integer, halves away from zero as std::lround, but a number from a
// file beyond To's range saturates instead of giving an unspecified value.
template <typename To>
To SaturateRound(double value) {
  return SaturateCast<To>(std::round(value));
}

}  // namespace orv
