#include "Rounding.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CheckedMath.h"

namespace orv {

namespace {

constexpr int kMaxDecimals = 20;

// |x| as decimal digits rounded half away from zero at `decimals` places.
// The digits come from the value's 15 significant digits, so 1.005 rounds as
// the text it was written from, not as its binary neighbour.
struct TDecimalDigits {
  std::string integer;
  std::string fraction;
  bool negative = false;
};

TDecimalDigits RoundDecimal(double x, int decimals) {
  if (!std::isfinite(x)) x = 0;
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.14e", std::fabs(x));
  std::string digits(1, buffer[0]);
  digits.append(buffer.data() + 2, 14);
  int pointAt = std::atoi(std::strchr(buffer.data(), 'e') + 1) + 1;
  if (pointAt < 0) {
    digits.insert(0, static_cast<size_t>(-pointAt), '0');
    pointAt = 0;
  }
  const size_t keep = static_cast<size_t>(pointAt + decimals);
  if (digits.size() <= keep) digits.append(keep + 1 - digits.size(), '0');
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
      ++pointAt;
    } else {
      ++digits[i - 1];
    }
  }
  TDecimalDigits result;
  result.integer = digits.substr(0, static_cast<size_t>(pointAt));
  const size_t firstNonZero = result.integer.find_first_not_of('0');
  result.integer = firstNonZero == std::string::npos ? "0" : result.integer.substr(firstNonZero);
  result.fraction = digits.substr(static_cast<size_t>(pointAt));
  // A value that rounds to zero loses its sign: "-0" helps no reader.
  result.negative = x < 0 && digits.find_first_not_of('0') != std::string::npos;
  return result;
}

}  // namespace

int64_t RoundHalfEven(long double value) {
  // rint rounds with the current mode; halves go to even only under
  // FE_TONEAREST, so set it for the call and put the caller's mode back.
  // Setting the mode costs more than the rounding: only when it differs.
  // (nearbyint would give the same value, saving and restoring the whole
  // floating-point environment to keep the inexact flag clear.)
  const int saved = std::fegetround();
  if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  long double rounded = std::rint(value);
  if (saved != FE_TONEAREST) std::fesetround(saved);
  return SaturateCast<int64_t>(rounded);
}

std::string FormatPicture(double x, int minInteger, int minFraction, int maxFraction, char point) {
  TDecimalDigits d = RoundDecimal(x, maxFraction);
  const size_t minFractionDigits = static_cast<size_t>(std::max(minFraction, 0));
  while (d.fraction.size() > minFractionDigits && d.fraction.back() == '0') d.fraction.pop_back();
  if (minInteger == 0 && d.integer == "0") d.integer.clear();
  if (d.integer.size() < static_cast<size_t>(minInteger))
    d.integer.insert(0, static_cast<size_t>(minInteger) - d.integer.size(), '0');
  std::string text = d.negative ? "-" : "";
  text += d.integer;
  if (!d.fraction.empty()) text += point + d.fraction;
  return text.empty() || text == "-" ? "0" : text;
}

}  // namespace orv
