/*
 * Implements MD5 and RC4 and the PDF encryption helpers built on them: password padding, repeated
 * hashing, multi-pass RC4 and per-object keys. TovMD5 buffers input into 64-byte blocks and needs
 * all of the data before Final, which pads it and emits the digest. TovRC4 keeps its keystream
 * position across Crypt calls, so one instance ciphers one continuous stream.
 */
#include "CryptPrimitives.h"

#include <algorithm>
#include <cstring>

#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr int kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// ISO 32000-1, 7.6.3.3, Algorithm 2 step a.
constexpr TPaddedPassword kPadding = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                      0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                      0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// n comes from kShifts and lies between 4 and 23, so neither shift reaches 32, which is undefined
// for a 32-bit value.
uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

TovMD5::TovMD5() : state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void TovMD5::Transform(const uint8_t block[64]) {
  uint32_t m[16];
  // The block is read as sixteen 32-bit words, low byte first.
  for (int i = 0; i < 16; ++i) {
    m[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // There are four groups of 16 rounds, each with its own mixing function f and its own order g of
  // message words; the working words rotate one place per round.
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    uint32_t next = b + RotateLeft(a + f + kSines[i] + m[g], kShifts[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void TovMD5::Update(std::span<const uint8_t> data) {
  // An empty span may have no buffer at all, which memcpy must not be given.
  if (data.empty()) return;
  // used counts the bytes of an unfinished block already in buffer_. Example: with used 60 and 10
  // new bytes, 4 complete the block, it is transformed, and the other 6 wait at the start of the
  // buffer.
  size_t used = length_ % 64;
  length_ += data.size();
  size_t offset = 0;
  if (used) {
    size_t take = std::min(data.size(), 64 - used);
    std::memcpy(buffer_.data() + used, data.data(), take);
    offset = take;
    if (used + take < 64) return;
    Transform(buffer_.data());
  }
  for (; offset + 64 <= data.size(); offset += 64) Transform(data.data() + offset);
  if (offset < data.size()) std::memcpy(buffer_.data(), data.data() + offset, data.size() - offset);
}

void TovMD5::Update(std::string_view data) {
  Update(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

TovMD5::TDigest TovMD5::Final() {
  // The bit count is taken before padding, because the padding Updates below also grow length_.
  uint64_t bits = length_ * 8;
  static constexpr uint8_t kPad[64] = {0x80};
  size_t used = length_ % 64;
  // Padding with 0x80 and zeros up to byte 56 of a block leaves room for the 8-byte length.
  // Example: used 10 pads 46 bytes; used 60 pads 60, which runs into a second block.
  Update(std::span(kPad, used < 56 ? 56 - used : 120 - used));
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = static_cast<uint8_t>(bits >> (8 * i));
  Update(std::span(tail, 8));
  TDigest digest;
  for (int i = 0; i < 16; ++i) digest[i] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  return digest;
}

TovMD5::TDigest TovMD5::Of(std::span<const uint8_t> data) {
  TovMD5 md5;
  md5.Update(data);
  return md5.Final();
}

TovRC4::TovRC4(std::span<const uint8_t> key) {
  // Keys of 1 to 256 bytes are accepted; the schedule repeats a shorter key cyclically.
  if (key.empty() || key.size() > 256) throw StreamExceptions::ExInvalidKeyLen("RC4: Invalid key length");
  for (int i = 0; i < 256; ++i) initial_[i] = static_cast<uint8_t>(i);
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + initial_[i] + key[i % key.size()]);
    std::swap(initial_[i], initial_[j]);
  }
  state_ = initial_;
}

// Ciphering is an XOR with the keystream, so the same call encrypts and decrypts. i_, j_ and
// state_ carry over, so consecutive calls continue one stream.
void TovRC4::Crypt(std::span<uint8_t> data) {
  for (uint8_t& byte : data) {
    i_ = static_cast<uint8_t>(i_ + 1);
    j_ = static_cast<uint8_t>(j_ + state_[i_]);
    std::swap(state_[i_], state_[j_]);
    byte ^= state_[static_cast<uint8_t>(state_[i_] + state_[j_])];
  }
}

TPaddedPassword PadPassword(std::string_view password) {
  TPaddedPassword padded;
  // Passwords longer than 32 bytes are cut at 32; shorter ones are completed from the start of
  // kPadding, so a 5-byte password is followed by 27 padding bytes.
  size_t length = std::min<size_t>(password.size(), 32);
  std::copy_n(password.begin(), length, padded.begin());
  std::copy_n(kPadding.begin(), 32 - length, padded.begin() + length);
  return padded;
}

void CryptPasses(std::span<const uint8_t> key, std::span<uint8_t> data, int32_t revision, bool encrypting) {
  if (revision == 2) {
    TovRC4(key).Crypt(data);
    return;
  }
  std::vector<uint8_t> passKey(key.size());
  // Other revisions run 20 passes, each keyed by the key XORed with the pass number. Decrypting
  // runs the passes from 19 down to 0, undoing them in reverse order.
  for (int pass = 0; pass < 20; ++pass) {
    const int i = encrypting ? pass : 19 - pass;
    for (size_t j = 0; j < key.size(); ++j) passKey[j] = static_cast<uint8_t>(key[j] ^ i);
    TovRC4(passKey).Crypt(data);
  }
}

void HashFiftyTimes(TovMD5::TDigest& digest, size_t keyLength) {
  // Each round hashes only the first keyLength bytes of the previous digest, so keyLength must be
  // at most the 16 bytes that Final fills.
  for (int i = 0; i < 50; ++i) digest = TovMD5::Of(std::span(digest.data(), keyLength));
}

std::vector<uint8_t> ObjectKey(std::span<const uint8_t> fileKey, int32_t objectNumber, int32_t generation) {
  // The file key, then the object's number (3 bytes) and generation (2
  // bytes), low bytes first.
  TovMD5 md5;
  md5.Update(fileKey);
  const uint8_t suffix[5] = {static_cast<uint8_t>(objectNumber), static_cast<uint8_t>(objectNumber >> 8),
                             static_cast<uint8_t>(objectNumber >> 16), static_cast<uint8_t>(generation),
                             static_cast<uint8_t>(generation >> 8)};
  md5.Update(suffix);
  const auto digest = md5.Final();
  // The key is as long as the file key plus 5, capped at 16: a 5-byte file key gives 10 bytes, and
  // a 16-byte one gives 16.
  return std::vector<uint8_t>(digest.begin(), digest.begin() + std::min<size_t>(fileKey.size() + 5, 16));
}

}  // namespace orv
