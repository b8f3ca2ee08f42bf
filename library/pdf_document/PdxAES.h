#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// AES in CBC mode without padding (FIPS-197, NIST SP 800-38A) for keys of
// 16, 24 and 32 bytes, through the crypto library.
namespace orv::pdx {

inline constexpr size_t kAESBlock = 16;

// length bytes of input into output (which may be input); false, and
// nothing written, unless length is a multiple of 16, the key length is
// served and iv holds 16 bytes. The caller's iv is not changed.
bool AESCBCEncryptBuffer(const uint8_t* input, size_t length, const uint8_t* key, uint8_t* output, const uint8_t* iv,
                         size_t keyLength);
bool AESCBCDecryptBuffer(const uint8_t* input, size_t length, const uint8_t* key, uint8_t* output, const uint8_t* iv,
                         size_t keyLength);
// String forms; data of another length than whole blocks gives "".
std::string AESCBCEncryptString(std::string_view key, std::string_view iv, std::string_view data);
std::string AESCBCDecryptString(std::string_view key, std::string_view iv, std::string_view data);
// The first 16 bytes of text are the IV; the whole blocks after it are
// decrypted (a partial last block was never whole data and is dropped),
// then as many bytes as the last byte's value are removed.
std::string AESDecryptString(std::string_view key, std::string_view text);

}  // namespace orv::pdx
