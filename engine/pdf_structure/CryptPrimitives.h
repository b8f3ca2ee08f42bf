#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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

// The standard security handler's shared steps (ISO 32000-1, 7.6.3).
using TPaddedPassword = std::array<uint8_t, 32>;
// The password's first 32 bytes completed by the standard padding string.
TPaddedPassword PadPassword(std::string_view password);
// RC4 over data once (revision 2), or twenty times with the key XOR 0..19
// (encrypting) or 19..0 (decrypting) for later revisions.
void CryptPasses(std::span<const uint8_t> key, std::span<uint8_t> data, int32_t revision, bool encrypting);
// MD5 of the digest's first keyLength bytes, fifty times (revision 3 on).
void HashFiftyTimes(TovMD5::TDigest& digest, size_t keyLength);
// Algorithm 1: the RC4 key of one object from the file key.
std::vector<uint8_t> ObjectKey(std::span<const uint8_t> fileKey, int32_t objectNumber, int32_t generation);

}  // namespace orv
