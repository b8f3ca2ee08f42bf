/*
 * Checks MD5 and the three SHA-2 helpers against published test vectors. MD5 is reached three
 * ways: the hex text, the raw 16-byte string, and a stream read in pieces. All three must give the
 * same digest. The stream digest must also cover the whole stream, whatever the stream's position
 * and whatever its size relative to the piece size.
 */
#include "PdxDigest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv::pdx {
namespace {

// Writes each byte as two lowercase digits, high nibble first, which is the form the vector
// strings use.
std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += std::string{kHex[b >> 4], kHex[b & 15]};
  return text;
}

// A view of the string's bytes with no copy; it is valid only while `s` lives unchanged.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

struct TVector {
  std::string message;
  const char* md5;
};

// RFC 1321, appendix A.5.
TEST(PdxDigest, MD5MatchesTheRfcTestSuite) {
  const TVector rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const TVector& row : rows) {
    // MD5OfString answers an optional; the ASSERT stops the row before *digest would read an empty
    // one.
    const auto digest = MD5OfString(row.message);
    ASSERT_TRUE(digest.has_value()) << row.message;
    EXPECT_EQ(MD5DigestToHex(*digest), row.md5) << row.message;
    // The raw 16-byte form must agree with the hex form, byte for byte.
    EXPECT_EQ(Hex(Bytes(MD5DigestToString(*digest))), row.md5) << row.message;
    TMemoryStream stream(row.message);
    EXPECT_EQ(Hex(Bytes(MD5OfStream(stream))), row.md5) << "stream of " << row.message;
  }
}

// The stream is fed in 8,000-byte pieces; the pieces' edges must not show.
TEST(PdxDigest, StreamDigestIsTheSameAcrossChunkEdges) {
  // The sizes fall one byte below, at and one byte past the 8,000-byte piece, and at and just past
  // two pieces, so a piece that is lost, read twice or cut at its edge would show.
  for (size_t size : {7999u, 8000u, 8001u, 16000u, 16001u}) {
    std::string data(size, '\0');
    // The bytes vary with their position, so a piece read in the wrong place changes the digest;
    // the value is truncated to char.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 3);
    TMemoryStream stream(data);
    stream.SetPosition(size / 2);  // the digest covers the whole stream, not the rest
    EXPECT_EQ(MD5OfStream(stream), MD5DigestToString(*MD5OfString(data))) << size;
  }
}

// FIPS 180-2 appendix examples (one block, two blocks) and the empty message.
TEST(PdxDigest, Sha2MatchesTheFipsExamples) {
  const std::string abc = "abc";
  // 56 bytes leave no room in the first 64-byte block for the 0x80 byte and the 8-byte length, so
  // the padding spills into a second block.
  const std::string twoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // 112 bytes do the same for SHA-384 and SHA-512, whose blocks are 128 bytes and whose length
  // field is 16 bytes.
  const std::string longBlock =
      "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
  // The arrays are sized to each digest: 32, 48 and 64 bytes. Each array is reused, so each call
  // must write every byte of it.
  std::array<uint8_t, 32> d256{};
  std::array<uint8_t, 48> d384{};
  std::array<uint8_t, 64> d512{};
  ASSERT_TRUE(SHA256Bytes(Bytes(abc), d256));
  EXPECT_EQ(Hex(d256), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  ASSERT_TRUE(SHA256Bytes(Bytes(twoBlock), d256));
  EXPECT_EQ(Hex(d256), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // An empty span: the digest of the empty message.
  ASSERT_TRUE(SHA256Bytes({}, d256));
  EXPECT_EQ(Hex(d256), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  ASSERT_TRUE(SHA384Bytes(Bytes(abc), d384));
  EXPECT_EQ(Hex(d384),
            "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7");
  ASSERT_TRUE(SHA384Bytes(Bytes(longBlock), d384));
  EXPECT_EQ(Hex(d384),
            "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039");
  ASSERT_TRUE(SHA512Bytes(Bytes(abc), d512));
  EXPECT_EQ(Hex(d512),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f");
  ASSERT_TRUE(SHA512Bytes(Bytes(longBlock), d512));
  EXPECT_EQ(Hex(d512),
            "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
            "c7d329eeb6dd26545e96e55b874be909");
}

}  // namespace
}  // namespace orv::pdx
