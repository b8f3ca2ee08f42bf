#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Streams.h"

// Message digests of the pro engine: MD5 for the security handler's keys and
// document identifiers, SHA-2 for the revision 5 and 6 password checks.
namespace orv::pdx {

using TPdxMD5Digest = std::array<uint8_t, 16>;

// The MD5 of data; the empty message's digest is a constant. Empty when the
// crypto library cannot give it (never bytes that were not computed).
std::optional<TPdxMD5Digest> MD5OfString(std::string_view data);
// The MD5 of the whole stream as 16 bytes, or "" when it cannot be computed.
std::string MD5OfStream(TStream& stream);
// 32 lower-case hexadecimal digits.
std::string MD5DigestToHex(const TPdxMD5Digest& digest);
std::string MD5DigestToString(const TPdxMD5Digest& digest);

// One-shot SHA-2 digests (FIPS 180-2) of all bytes of data; answer false only
// when the crypto library fails.
bool SHA256Bytes(std::span<const uint8_t> data, std::span<uint8_t, 32> digest);
bool SHA384Bytes(std::span<const uint8_t> data, std::span<uint8_t, 48> digest);
bool SHA512Bytes(std::span<const uint8_t> data, std::span<uint8_t, 64> digest);

}  // namespace orv::pdx
