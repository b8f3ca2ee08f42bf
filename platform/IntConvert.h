#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

// Integer conversion of text: optional leading blanks, an optional sign, then
// decimal digits, or hex digits after "$" or "0x" (hex covers the full 32
// bits, so "$FFFFFFFF" is -1). Raises EConvertError
// "'text' is not a valid integer value" for anything else or on overflow.
int32_t StrToInt(std::string_view text);
// As StrToInt, but answers false instead of raising.
bool TryStrToInt(std::string_view text, int32_t& value);
// The same over 64 bits ("$FFFFFFFFFFFFFFFF" is -1).
bool TryStrToInt64(std::string_view text, int64_t& value);
std::string IntToStr(int64_t value);

}  // namespace orv
