/*
 * Encrypts or decrypts with RC4. The key schedule permutes a 256-byte state by cycling through the
 * key bytes, and each output byte is the input XORed with a keystream byte drawn from that
 * evolving state.
 */
#include "PdxEncrypt.h"

#include <array>
#include <cstdint>
#include <utility>

namespace orv::pdx {

std::string RC4Crypt(std::string_view key, std::string_view data) {
  if (key.empty()) return {};
  std::array<uint8_t, 256> state{};
  for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (size_t i = 0; i < state.size(); ++i) {
    // i % key.size() repeats the key across all 256 steps, so any key of at least one byte works.
    j = static_cast<uint8_t>(j + state[i] + static_cast<uint8_t>(key[i % key.size()]));
    std::swap(state[i], state[j]);
  }
  std::string out(data.size(), '\0');
  uint8_t a = 0;
  uint8_t b = 0;
  for (size_t k = 0; k < data.size(); ++k) {
    a = static_cast<uint8_t>(a + 1);
    b = static_cast<uint8_t>(b + state[a]);
    std::swap(state[a], state[b]);
    out[k] = static_cast<char>(static_cast<uint8_t>(data[k]) ^ state[static_cast<uint8_t>(state[a] + state[b])]);
  }
  return out;
}

}  // namespace orv::pdx
