/*
 * Checks the RC4 and AES-CBC helpers against published vectors and round trips. It also pins down
 * the empty result each helper gives for input it refuses: no key, a partial block, a key of the
 * wrong size, no data, or padding that cannot hold. AESDecryptString is fed an IV followed by
 * ciphertext made with AESCBCEncryptString, so the two AES helpers are checked against each other
 * as well as against the vectors.
 */
#include <gtest/gtest.h>

#include <string>

#include "PdxAES.h"
#include "PdxEncrypt.h"

namespace orv::pdx {
namespace {

// Turns each pair of hex digits into one byte. A trailing odd digit is dropped, because the loop
// needs two characters left. A pair that does not start with a hex digit makes std::stoi throw.
std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

TEST(PdxRC4, KnownVectorAndRoundTrip) {
  // The widely published "Key"/"Plaintext" vector.
  EXPECT_EQ(RC4Crypt("Key", "Plaintext"), FromHex("bbf316e8d940af0ad3"));
  // The bytes 0x01, 0x02 and 0xff check that the round trip also holds for bytes that are not
  // text, the high byte included.
  const std::string data = "some stream data \x01\x02\xff";
  EXPECT_EQ(RC4Crypt("k3y", RC4Crypt("k3y", data)), data);
  // An empty key does not pass the data through unchanged: the result is empty whatever the data.
  EXPECT_EQ(RC4Crypt("", data), "") << "no key, no bytes";
}

// FIPS-197 appendix C: the example block under 128-, 192- and 256-bit keys;
// with a zero IV one CBC block is one plain AES block.
TEST(PdxAES, FipsExamplesInCbcWithAZeroIv) {
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  const std::string iv(16, '\0');
  struct Row {
    const char* key;
    const char* cipher;
  };
  // The keys are 16, 24 and 32 bytes long (32, 48 and 64 hex digits), one for each AES key size;
  // the plaintext and the zero IV are the same in every row.
  const Row rows[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Row& row : rows) {
    // Each key size is checked in both directions; the key in the message shows which row failed.
    EXPECT_EQ(AESCBCEncryptString(FromHex(row.key), iv, plain), FromHex(row.cipher)) << row.key;
    EXPECT_EQ(AESCBCDecryptString(FromHex(row.key), iv, FromHex(row.cipher)), plain) << row.key;
  }
  // Five bytes are not a multiple of the 16-byte block, and the encrypt helper adds no padding of
  // its own, so it gives nothing.
  EXPECT_EQ(AESCBCEncryptString(FromHex(rows[0].key), iv, "short"), "") << "no partial blocks";
  // "tiny key" is 8 bytes long, which is not an AES key size.
  EXPECT_EQ(AESCBCEncryptString("tiny key", iv, plain), "") << "only 16, 24 and 32 byte keys";
  EXPECT_EQ(AESCBCEncryptString(FromHex(rows[0].key), iv, ""), "");
}

TEST(PdxAES, DecryptStringDropsPaddingAndPartialBlocks) {
  const std::string key = FromHex("000102030405060708090a0b0c0d0e0f");
  const std::string iv = FromHex("0f0e0d0c0b0a09080706050403020100");
  // Puts the IV in front of the ciphertext, which is the layout AESDecryptString reads: 16 bytes
  // of IV, then whole blocks.
  auto sealed = [&](const std::string& plain) { return iv + AESCBCEncryptString(key, iv, plain); };
  // "hello world" is 11 bytes; five 0x05 bytes fill the block to 16, and the last byte, 5, says
  // how many bytes to drop.
  EXPECT_EQ(AESDecryptString(key, sealed("hello world" + std::string(5, '\x05'))), "hello world");
  EXPECT_EQ(AESDecryptString(key, sealed(std::string(16, 'a') + std::string(16, '\x10'))), std::string(16, 'a'))
      << "a last byte of 16 drops a whole block";
  EXPECT_EQ(AESDecryptString(key, sealed(std::string(15, 'b') + '\0')), std::string(15, 'b') + '\0')
      << "a last byte of 0 keeps every byte";
  // The last byte is 0x40, that is 64, which is more than the 16 bytes decrypted, so the whole
  // result is refused.
  EXPECT_EQ(AESDecryptString(key, sealed(std::string(15, 'c') + '\x40')), "") << "padding beyond the length";
  // Sixteen bytes make only the IV, which leaves zero blocks to decrypt.
  EXPECT_EQ(AESDecryptString(key, iv), "") << "an IV and no data";
  EXPECT_EQ(AESDecryptString(key, "12345"), "") << "shorter than the IV";
  // The three trailing bytes are cut off before the padding is read, so the last whole block still
  // loses its five padding bytes.
  EXPECT_EQ(AESDecryptString(key, sealed("hello world" + std::string(5, '\x05')) + "xyz"), "hello world")
      << "a partial last block is never data";
}

}  // namespace
}  // namespace orv::pdx
