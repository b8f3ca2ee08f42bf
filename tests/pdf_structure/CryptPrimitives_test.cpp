/*
 * Checks the MD5 hasher against known digests and against the same text fed in small pieces, and
 * checks the RC4 cipher against a published key and plaintext, its Restart and its key-length
 * checks. The local Hex turns each digest or ciphertext into lowercase text so that it can be
 * compared with the expected strings.
 */
#include "CryptPrimitives.h"

#include <gtest/gtest.h>

#include <string>

#include "StreamExceptions.h"

namespace orv {
namespace {

// Gives two lowercase digits per byte, high nibble first, so the byte 0xA7 gives "a7". An empty
// span gives an empty string.
std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TEST(TovMD5, MatchesRfc1321Vectors) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},  // padding spills into a second block
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases) {
    // A fresh hasher for each case keeps one text's input out of the next digest.
    TovMD5 md5;
    md5.Update(text);
    EXPECT_EQ(Hex(md5.Final()), digest) << text;
  }
}

TEST(TovMD5, IncrementalUpdatesEqualOneUpdate) {
  std::string text(200, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  TovMD5 whole;
  whole.Update(text);
  TovMD5 pieces;
  // The text is fed in seven-byte slices. Since 200 = 28 × 7 + 4, the last substr is clamped to 4
  // bytes, each byte is fed once, and the updates end at offsets that are no multiple of the
  // 64-byte MD5 block.
  for (size_t i = 0; i < text.size(); i += 7) {
    pieces.Update(std::string_view(text).substr(i, 7));
    pieces.Update(std::span<const uint8_t>());  // an empty file identifier, say
  }
  EXPECT_EQ(whole.Final(), pieces.Final());
}

TEST(TovRC4, MatchesPublishedVectorsAndRestarts) {
  const std::string key = "Key";
  std::string data = "Plaintext";
  TovRC4 rc4(std::span(reinterpret_cast<const uint8_t*>(key.data()), key.size()));
  rc4.Crypt(std::span(reinterpret_cast<uint8_t*>(data.data()), data.size()));
  EXPECT_EQ(Hex(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size())), "bbf316e8d940af0ad3");
  // Restart brings the keystream back to its start, so crypting the ciphertext again XORs it back
  // to the plaintext.
  rc4.Restart();
  rc4.Crypt(std::span(reinterpret_cast<uint8_t*>(data.data()), data.size()));
  EXPECT_EQ(data, "Plaintext");
}

TEST(TovRC4, RejectsEmptyAndOversizedKeys) {
  std::vector<uint8_t> empty, huge(257, 1);
  // An empty key and a key of 257 bytes must both throw ExInvalidKeyLen.
  EXPECT_THROW(TovRC4{empty}, StreamExceptions::ExInvalidKeyLen);
  EXPECT_THROW(TovRC4{huge}, StreamExceptions::ExInvalidKeyLen);
  // The same error is caught as EPDFProcessor: the test needs ExInvalidKeyLen to be catchable
  // through that type and to carry this message.
  try {
    TovRC4{empty};
  } catch (const EPDFProcessor& e) {
    EXPECT_EQ(e.Message(), "RC4: Invalid key length");
  }
}

}  // namespace
}  // namespace orv
