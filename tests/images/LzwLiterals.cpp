/*
 * Encodes bytes as LZW using only literal codes, packing each 9-bit code most significant bit
 * first into bytes.
 */
#include "LzwLiterals.h"

#include <cstdint>

namespace orvtest {

std::string LzwLiterals(std::string_view data) {
  constexpr uint32_t kClear = 256, kEnd = 257, kCodesBeforeWidening = 250;
  std::string out;
  uint32_t bits = 0, count = 0;
  auto put = [&](uint32_t code) {
    bits = (bits << 9) | code;
    count += 9;
    while (count >= 8) {
      // The first clear code, 256, leaves count at 9, so byte 0x80 goes out and one zero bit waits
      // for the next code.
      out += static_cast<char>(bits >> (count - 8));
      count -= 8;
    }
    bits &= (1u << count) - 1;
  };
  put(kClear);
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0 && i % kCodesBeforeWidening == 0) put(kClear);
    put(static_cast<uint8_t>(data[i]));
  }
  put(kEnd);
  // Leftover bits are left-aligned and zero-padded; three input bytes make five codes, which is 45
  // bits, so six bytes.
  if (count > 0) out += static_cast<char>(bits << (8 - count));
  return out;
}

}  // namespace orvtest
