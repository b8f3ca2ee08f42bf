/*
 * Builds byte strings for fax tests. One function packs a text of '0' and '1' into bytes, most
 * significant bit first; the other mirrors the bit order inside each byte.
 */
#include "FaxBits.h"

#include <cstdint>

namespace orvtest {

std::string PackBits(std::string_view bits) {
  std::string bytes;
  int used = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    // A new zero byte is started at every eighth kept bit, so the unused tail of the last byte
    // stays 0.
    if (used % 8 == 0) bytes.push_back('\0');
    if (c == '1') bytes.back() = static_cast<char>(static_cast<uint8_t>(bytes.back()) | (0x80 >> (used % 8)));
    ++used;
  }
  return bytes;
}

std::string ReverseBitOrder(std::string bytes) {
  for (char& c : bytes) {
    uint8_t in = static_cast<uint8_t>(c), out = 0;
    // Input bit b moves to bit 7 - b; for example, 0x01 becomes 0x80.
    for (int bit = 0; bit < 8; ++bit)
      if (in >> bit & 1) out |= static_cast<uint8_t>(0x80 >> bit);
    c = static_cast<char>(out);
  }
  return bytes;
}

}  // namespace orvtest
