/*
 * Computes MD5 and SHA-2 digests through OpenSSL's EVP interface. The one-shot hashes go through
 * OneShot, while MD5OfStream feeds the stream in fixed pieces into a context that the unique_ptr
 * deleter frees on every return path. Failure shows as nullopt, false or an empty string, never as
 * partly computed bytes.
 */
#include "PdxDigest.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace orv::pdx {

namespace {

constexpr TPdxMD5Digest kEmptyMD5 = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                     0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
// Streams are hashed in pieces of this size so a large one is never copied whole.
constexpr int32_t kStreamChunk = 8000;

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using TDigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextFree>;

// Fails both when EVP_Digest fails and when the length it reports differs from expected, e.g. not
// 32 for the SHA-256 span.
bool OneShot(const EVP_MD* kind, std::span<const uint8_t> data, uint8_t* digest, size_t expected) {
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, kind, nullptr) != 1) return false;
  return length == expected;
}

}  // namespace

std::optional<TPdxMD5Digest> MD5OfString(std::string_view data) {
  if (data.empty()) return kEmptyMD5;
  TPdxMD5Digest digest{};
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  if (!OneShot(EVP_md5(), {bytes, data.size()}, digest.data(), digest.size())) return std::nullopt;
  return digest;
}

std::string MD5OfStream(TStream& stream) {
  TDigestContext context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return {};
  const int64_t size = stream.GetSize();
  // Rewinds first, so the caller's position is lost; the whole stream is hashed from byte 0 up to
  // GetSize bytes.
  stream.SetPosition(0);
  std::vector<char> chunk(kStreamChunk);
  for (int64_t done = 0; done < size;) {
    const int32_t got = stream.Read(chunk.data(), kStreamChunk);
    // A stream that ends early gives "" rather than a digest of only part of the data.
    if (got <= 0) return {};
    if (EVP_DigestUpdate(context.get(), chunk.data(), static_cast<size_t>(got)) != 1) return {};
    done += got;
  }
  TPdxMD5Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) return {};
  // The 16 raw bytes, not hex; MD5DigestToHex gives the printable form.
  return MD5DigestToString(digest);
}

std::string MD5DigestToHex(const TPdxMD5Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t byte : digest) {
    // The high nibble comes first: byte 0xa5 gives "a5".
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// The result is always 16 chars long and may hold zero bytes.
std::string MD5DigestToString(const TPdxMD5Digest& digest) { return std::string(digest.begin(), digest.end()); }

bool SHA256Bytes(std::span<const uint8_t> data, std::span<uint8_t, 32> digest) {
  return OneShot(EVP_sha256(), data, digest.data(), digest.size());
}

bool SHA384Bytes(std::span<const uint8_t> data, std::span<uint8_t, 48> digest) {
  return OneShot(EVP_sha384(), data, digest.data(), digest.size());
}

bool SHA512Bytes(std::span<const uint8_t> data, std::span<uint8_t, 64> digest) {
  return OneShot(EVP_sha512(), data, digest.data(), digest.size());
}

}  // namespace orv::pdx
