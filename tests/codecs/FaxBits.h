#pragma once

#include <string>
#include <string_view>

namespace orvtest {

// Bytes from a text of '0' and '1' (spaces ignored), the first bit in the
// most significant bit, the last byte padded with 0 bits.
std::string PackBits(std::string_view bits);

// Each byte with its bit order reversed.
std::string ReverseBitOrder(std::string bytes);

}  // namespace orvtest
