/*
 * Encrypts and decrypts with AES in CBC mode without padding, through OpenSSL's EVP interface.
 * Every public function ends in RunCbc, which picks the cipher by key length and rejects partial
 * blocks. RunCbc works into a temporary buffer and copies it to output only on success, so output
 * may be input. The string forms add a check on the IV's length. AESDecryptString also splits a
 * leading IV off the data and removes trailing bytes by the last byte's value.
 */
#include "PdxAES.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace orv::pdx {

namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The key length in bytes picks the AES variant; any other length gives nullptr, which RunCbc
// reports as failure.
const EVP_CIPHER* CbcCipher(size_t keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
  }
}

bool RunCbc(bool encrypt, const uint8_t* input, size_t length, const uint8_t* key, uint8_t* output, const uint8_t* iv,
            size_t keyLength) {
  const EVP_CIPHER* cipher = CbcCipher(keyLength);
  // Only whole 16-byte blocks, of a length that fits the int EVP takes: 40 bytes fails, since 40 %
  // 16 is 8.
  if (!cipher || length % kAESBlock != 0 || length > static_cast<size_t>(INT32_MAX)) return false;
  // Empty input succeeds without touching output or creating a context.
  if (length == 0) return true;
  TCipherContext context(EVP_CIPHER_CTX_new());
  if (!context || EVP_CipherInit_ex(context.get(), cipher, nullptr, key, iv, encrypt ? 1 : 0) != 1) return false;
  // With padding off the output is exactly as long as the input, which the length check after
  // Final relies on.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  // Through a copy, so output may be input.
  std::string result(length, '\0');
  int written = 0;
  int tail = 0;
  auto* out = reinterpret_cast<unsigned char*>(result.data());
  if (EVP_CipherUpdate(context.get(), out, &written, input, static_cast<int>(length)) != 1 ||
      EVP_CipherFinal_ex(context.get(), out + written, &tail) != 1 || static_cast<size_t>(written + tail) != length)
    return false;
  std::copy(result.begin(), result.end(), reinterpret_cast<char*>(output));
  return true;
}

std::string RunString(bool encrypt, std::string_view key, std::string_view iv, std::string_view data) {
  if (data.empty() || iv.size() != kAESBlock) return {};
  std::string out(data.size(), '\0');
  const bool done = RunCbc(encrypt, reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                           reinterpret_cast<const uint8_t*>(key.data()), reinterpret_cast<uint8_t*>(out.data()),
                           reinterpret_cast<const uint8_t*>(iv.data()), key.size());
  return done ? out : std::string();
}

}  // namespace

bool AESCBCEncryptBuffer(const uint8_t* input, size_t length, const uint8_t* key, uint8_t* output, const uint8_t* iv,
                         size_t keyLength) {
  return RunCbc(true, input, length, key, output, iv, keyLength);
}

bool AESCBCDecryptBuffer(const uint8_t* input, size_t length, const uint8_t* key, uint8_t* output, const uint8_t* iv,
                         size_t keyLength) {
  return RunCbc(false, input, length, key, output, iv, keyLength);
}

std::string AESCBCEncryptString(std::string_view key, std::string_view iv, std::string_view data) {
  return RunString(true, key, iv, data);
}

std::string AESCBCDecryptString(std::string_view key, std::string_view iv, std::string_view data) {
  return RunString(false, key, iv, data);
}

std::string AESDecryptString(std::string_view key, std::string_view text) {
  if (text.size() < kAESBlock) return {};
  std::string_view body = text.substr(kAESBlock);
  // A partial trailing block is cut off: 37 bytes after the IV leave 37 - 5 = 32, two blocks.
  body = body.substr(0, body.size() - body.size() % kAESBlock);
  std::string plain = AESCBCDecryptString(key, text.substr(0, kAESBlock), body);
  if (plain.empty()) return {};
  const auto padding = static_cast<uint8_t>(plain.back());
  // The last plain byte gives how many bytes to remove; a count above the length empties the text,
  // and 0 removes nothing.
  plain.resize(padding > plain.size() ? 0 : plain.size() - padding);
  return plain;
}

}  // namespace orv::pdx
