#include "IntConvert.h"

#include "Exception.h"

namespace orv {

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  return v < base ? v : -1;
}

// Blanks, a sign, then decimal digits or hex digits after "$" or "0x":
// the sign and the magnitude, false for anything else or beyond limit
// (the hex limit covers the full unsigned width).
bool ParseInteger(std::string_view text, uint64_t decimalLimit, uint64_t negativeLimit, uint64_t hexLimit,
                  bool& negative, uint64_t& magnitude) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == text.size()) return false;
  const uint64_t limit = base == 16 ? hexLimit : (negative ? negativeLimit : decimalLimit);
  magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], base);
    if (d < 0 || magnitude > (limit - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) return false;
    magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  return true;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  // Decimal allows 2^31 for the negative end; hex the whole unsigned range.
  if (!ParseInteger(text, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFFull, negative, magnitude)) return false;
  uint32_t bits = static_cast<uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<int32_t>(bits);
  return true;
}

bool TryStrToInt64(std::string_view text, int64_t& value) {
  bool negative = false;
  uint64_t magnitude = 0;
  if (!ParseInteger(text, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, ~0ull, negative, magnitude)) return false;
  value = static_cast<int64_t>(negative ? 0ull - magnitude : magnitude);
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  return value;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

}  // namespace orv
