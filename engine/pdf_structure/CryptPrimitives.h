#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace orv {

// MD5 message digest (RFC 1321), incremental.
class TovMD5 {
 public:
  using TDigest = std::array<uint8_t, 16>;

  TovMD5();
  void Update(std::span<const uint8_t> data);
  void Update(std::string_view data);
  TDigest Final();

  static TDigest Of(std::span<const uint8_t> data);

 private:
  void Transform(const uint8_t block[64]);

  std::array<uint32_t, 4> state_;
  uint64_t length_ = 0;
  std::array<uint8_t, 64> buffer_{};
};

// RC4 stream cipher. Keys of 1 to 256 bytes; any other length raises
// StreamExceptions::ExInvalidKeyLen.
class TovRC4 {
 public:
  explicit TovRC4(std::span<const uint8_t> key);
  // Encrypts or decrypts in place, continuing the key stream.
  void Crypt(std::span<uint8_t> data);
  // Back to the state right after the key setup.
  void Restart() { state_ = initial_; i_ = j_ = 0; }

 private:
  std::array<uint8_t, 256> initial_{};
  std::array<uint8_t, 256> state_{};
  uint8_t i_ = 0;
  uint8_t j_ = 0;
};

}  // namespace orv
