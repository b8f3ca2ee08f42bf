#include "FlateDecode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "FilterTestHelpers.h"
#include "FlateStream.h"
#include "Limits.h"
#include "StreamExceptions.h"
#include "TestPaths.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

std::string Inflate(std::string_view compressed) {
  TovFlateStream stream(MemorySource(compressed), 1, 1, 1, 8);
  return ReadAll(stream);
}

// Writes each case of zlib output as <name>.raw (the data) and <name>.z.
constexpr std::string_view kZlibCases = R"PY(
import os, random, sys, zlib
out = sys.argv[1]
rnd = random.Random(7)
text = b"".join(b"BT /F1 12 Tf 72 %d Td (Line %d of the page) Tj ET\n" % (i, i) for i in range(900))
noise = bytes(rnd.getrandbits(8) for _ in range(40000))
runs = b"".join(bytes([rnd.getrandbits(8)]) * rnd.randint(1, 300) for _ in range(400))
data = text + noise + runs + text[:5000]
def write(name, raw, packed):
    open(os.path.join(out, name + ".raw"), "wb").write(raw)
    open(os.path.join(out, name + ".z"), "wb").write(packed)
strategies = {"default": zlib.Z_DEFAULT_STRATEGY, "filtered": zlib.Z_FILTERED,
              "huffman": zlib.Z_HUFFMAN_ONLY, "rle": zlib.Z_RLE, "fixed": zlib.Z_FIXED}
for level in range(10):
    for sname, strategy in strategies.items():
        c = zlib.compressobj(level, zlib.DEFLATED, 15, 8, strategy)
        write("level%d-%s" % (level, sname), data, c.compress(data) + c.flush())
# Stored blocks of up to 65535 bytes.
write("stored-large", noise * 3, zlib.compress(noise * 3, 0))
# Small windows: the header's window size is not checked.
c = zlib.compressobj(6, zlib.DEFLATED, 9)
write("window512", data, c.compress(data) + c.flush())
# Flushes put empty stored blocks behind Huffman blocks mid-byte.
for name, mode in (("sync", zlib.Z_SYNC_FLUSH), ("full", zlib.Z_FULL_FLUSH)):
    c = zlib.compressobj(6)
    packed = b""
    for i in range(0, len(data), 7001):
        packed += c.compress(data[i:i + 7001]) + c.flush(mode)
    write("flush-" + name, data, packed + c.flush())
write("empty", b"", zlib.compress(b""))
write("one-byte", b"x", zlib.compress(b"x", 9))
)PY";

struct TZlibCase {
  std::string name;
  std::string raw;
  std::string packed;
};

const std::vector<TZlibCase>& ZlibCases() {
  static const std::vector<TZlibCase> cases = [] {
    std::filesystem::path dir = orvtest::ScratchDir() / "zlib";
    std::filesystem::create_directories(dir);
    filtertest::RunPython(kZlibCases, {dir.string()});
    std::vector<TZlibCase> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() != ".z") continue;
      std::filesystem::path raw = entry.path();
      raw.replace_extension(".raw");
      found.push_back({entry.path().stem().string(), orvtest::ReadFile(raw), orvtest::ReadFile(entry.path())});
    }
    return found;
  }();
  return cases;
}

TEST(FlateDecode, ZlibStreamsOfEveryLevelAndStrategyDecodeExactly) {
  ASSERT_GE(ZlibCases().size(), 55u);
  for (const TZlibCase& c : ZlibCases()) EXPECT_TRUE(Inflate(c.packed) == c.raw) << c.name;
}

// Producers that cut the Adler-32 checksum off: the last code may sit in
// fewer bits than the longest code of its table, and must still decode.
TEST(FlateDecode, DataWithoutChecksumDecodesCompletely) {
  for (const TZlibCase& c : ZlibCases()) {
    std::string_view packed = c.packed;
    EXPECT_TRUE(Inflate(packed.substr(0, packed.size() - 4)) == c.raw) << c.name;
  }
}

TEST(FlateDecode, TruncatedDataGivesAPrefixOfTheData) {
  for (const TZlibCase& c : ZlibCases()) {
    if (c.name != "level6-default" && c.name != "stored-large" && c.name != "flush-sync") continue;
    for (size_t cut : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, c.packed.size() / 3, c.packed.size() / 2,
                       c.packed.size() - 5}) {
      std::string out = Inflate(std::string_view(c.packed).substr(0, cut));
      EXPECT_TRUE(std::string_view(c.raw).starts_with(out)) << c.name << " cut at " << cut;
    }
  }
}

TEST(FlateDecode, CorruptedDataEndsWithoutFault) {
  std::mt19937 random(11);
  for (const TZlibCase& c : ZlibCases()) {
    if (c.name != "level6-default" && c.name != "level1-fixed" && c.name != "flush-full") continue;
    for (int round = 0; round < 40; ++round) {
      std::string damaged = c.packed;
      for (int flips = 0; flips < 3; ++flips)
        damaged[2 + random() % (damaged.size() - 2)] ^= static_cast<char>(1 + random() % 255);
      EXPECT_LE(Inflate(damaged).size(), limits::DecodeBudget(damaged.size())) << c.name;
    }
  }
}

TEST(FlateDecode, HeaderDecidesWhetherThereIsData) {
  const std::string body = Hex("CB 48 CD C9 C9 07 00 06 2C 02 15");  // "hello"
  struct {
    std::string header;
    std::string expected;
    const char* why;
  } cases[] = {
      {Hex("78 9C"), "hello", "deflate, 32 KB window, check passes"},
      {Hex("78 01"), "hello", "the level bits do not matter"},
      {Hex("08 1D"), "hello", "a 256-byte window size is not checked"},
      {Hex("78 9D"), "", "check fails"},
      {Hex("79 18"), "", "method 9"},
      {Hex("78 BB"), "", "preset dictionary"},
      {Hex("78"), "", "header cut short"},
  };
  for (const auto& c : cases) EXPECT_EQ(Inflate(c.header + body), c.expected) << c.why;
}

// Deflate bits, least significant first; Huffman codes go most significant
// bit first (RFC 1951 3.1.1).
class TBitWriter {
 public:
  TBitWriter& Bits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    return *this;
  }
  TBitWriter& Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    return *this;
  }
  // Up to the next byte boundary with zero bits.
  TBitWriter& Align() {
    count_ = (count_ + 7) / 8 * 8;
    return *this;
  }
  // Fixed literal/length code of RFC 1951 3.2.6.
  TBitWriter& Fixed(int symbol) {
    if (symbol < 144) return Code(0x30 + symbol, 8);
    if (symbol < 256) return Code(0x190 + symbol - 144, 9);
    if (symbol < 280) return Code(symbol - 256, 7);
    return Code(0xC0 + symbol - 280, 8);
  }
  std::string Zlib() const { return Hex("78 9C") + bytes_; }

 private:
  void Bit(uint32_t bit) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<char>(bytes_.back() | (bit << (count_ % 8)));
    ++count_;
  }
  std::string bytes_;
  int count_ = 0;
};

// A dynamic block whose end-of-block code is one bit long while its longest
// codes take 15: end-of-block code 0, 'A' 10, 'B' 110, ... (the symbols 65
// to 79 have the lengths 2 to 15 and 15). Each lookup reads 15 bits ahead.
void SkewedDynamicBlock(TBitWriter& w, bool last, std::string_view text) {
  w.Bits(last ? 1 : 0, 1).Bits(2, 2).Bits(0, 5).Bits(0, 5).Bits(15, 4);
  // Code-length code: four bits for the lengths 1 to 15 and for 18.
  static constexpr int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (int symbol : kOrder) w.Bits(symbol == 0 || symbol == 16 || symbol == 17 ? 0 : 4, 3);
  auto length = [&w](int value) { w.Code(static_cast<uint32_t>(value - 1), 4); };
  auto zeros = [&w](int count) { w.Code(15, 4).Bits(static_cast<uint32_t>(count - 11), 7); };
  zeros(65);
  for (int l = 2; l <= 15; ++l) length(l);
  length(15);
  zeros(138);
  zeros(38);
  length(1);  // end of block
  length(1);  // the one distance code
  for (char c : text) c == 'A' ? w.Code(2, 2) : w.Code(6, 3);
  w.Code(0, 1);
}

// Producers that cut the Adler-32 checksum off: the last codes sit in fewer
// bits than the table's longest code, and must still decode.
TEST(FlateDecode, ShortLastCodesWithoutChecksumDecode) {
  TBitWriter w;
  SkewedDynamicBlock(w, true, "ABA");
  EXPECT_EQ(Inflate(w.Zlib()), "ABA");
}

// The look-ahead of a lookup has taken whole bytes of the stored block that
// follows; they are its header and data, not padding.
TEST(FlateDecode, StoredBlockAfterHuffmanBlockKeepsTheBytesReadAhead) {
  TBitWriter w;
  SkewedDynamicBlock(w, false, "AB");
  w.Bits(1, 1).Bits(0, 2).Align().Bits(3, 16).Bits(0xFFFC, 16);
  EXPECT_EQ(Inflate(w.Zlib() + "xyz" + Hex("00 00 00 00")), "ABxyz");
}

TEST(FlateDecode, FixedCodeEdgesOfTheLengthAndDistanceAlphabets) {
  struct {
    int lengthSymbol;
    int distanceSymbol;
    std::string expected;
    const char* why;
  } cases[] = {
      {285, 0, std::string(259, 'A'), "length 258"},
      {286, 0, std::string(259, 'A'), "286 repeats 285"},
      {287, 0, std::string(259, 'A'), "287 repeats 285"},
      {257, 1, std::string("A\0A\0", 4), "length 3 at distance 2 reads the ring before the data (zero at first)"},
      {285, 30, "A", "distance symbol 30 has no code"},
      {285, 31, "A", "distance symbol 31 has no code"},
  };
  for (const auto& c : cases) {
    TBitWriter w;
    w.Bits(1, 1).Bits(1, 2).Fixed('A').Fixed(c.lengthSymbol).Code(static_cast<uint32_t>(c.distanceSymbol), 5);
    w.Fixed(256);
    EXPECT_EQ(Inflate(w.Zlib()), c.expected) << c.why;
  }
}

TEST(FlateDecode, DynamicHeaderWithThirtyTwoDistanceCodesEndsTheData) {
  TBitWriter w;
  w.Bits(0, 1).Bits(0, 2).Align().Bits(3, 16).Bits(0xFFFC, 16);  // stored "abc", not last
  std::string prefix = w.Zlib();
  prefix += "abc";
  TBitWriter dynamic;
  dynamic.Bits(1, 1).Bits(2, 2).Bits(0, 5).Bits(31, 5).Bits(0, 4);
  EXPECT_EQ(Inflate(prefix + dynamic.Zlib().substr(2)), "abc");
}

// A stored block of 65535 bytes is copied in pieces of at most 32768: the
// source is read no further than the piece being handed out.
TEST(FlateDecode, LargeStoredBlockIsReadInWindowSizedPieces) {
  std::string data(65535, 'q');
  TBitWriter w;
  w.Bits(1, 1).Bits(0, 2).Align().Bits(65535, 16).Bits(0, 16);
  TovFlateStream stream(MemorySource(w.Zlib() + data), 1, 1, 1, 8);
  stream.Reset();
  EXPECT_EQ(stream.GetChar(), 'q');
  EXPECT_EQ(stream.GetPos(), 2 + 5 + 32768);
  for (int i = 1; i < 32768; ++i) stream.GetChar();
  EXPECT_EQ(stream.GetChar(), 'q');
  EXPECT_EQ(stream.GetPos(), 2 + 5 + 65535);
}

TEST(FlateDecode, LookCharAnswersTheByteGetCharThenTakes) {
  for (int predictor : {1, 12}) {
    std::string packed = Hex("78 9C 63 60 64 62 06 00 00 0E 00 07");  // 00 01 02 03
    TovFlateStream stream(MemorySource(packed), predictor, 3, 1, 8);
    stream.Reset();
    std::string seen;
    for (int c; (c = stream.LookChar()) >= 0;) {
      ASSERT_EQ(stream.GetChar(), c);
      seen.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(seen, predictor == 1 ? Hex("00 01 02 03") : Hex("01 02 03")) << predictor;
  }
}

TEST(FlateDecode, ResetStartsTheDataAgain) {
  const TZlibCase& c = ZlibCases().front();
  TovFlateStream stream(MemorySource(c.packed), 1, 1, 1, 8);
  EXPECT_TRUE(ReadAll(stream) == c.raw);
  EXPECT_TRUE(ReadAll(stream) == c.raw);
}

TEST(FlateDecode, DataBeforeTheFirstResetIsEmpty) {
  TovFlateStream stream(MemorySource(ZlibCases().front().packed), 1, 1, 1, 8);
  EXPECT_EQ(stream.GetChar(), -1);
}

TEST(FlateDecode, ResetWithoutSourceRaisesInvalidStream) {
  TovFlateStream stream(nullptr, 1, 1, 1, 8);
  EXPECT_THROW(stream.Reset(), StreamExceptions::ExInvalidStream);
}

// Zeros compress about 1030:1, a little more than the ratio the budget allows:
// past the floor the output stops.
TEST(FlateDecode, OutputStopsAtTheDecodeBudget) {
  std::string packed = filtertest::RunPython(
      "import sys, zlib; sys.stdout.buffer.write(zlib.compress(bytes(80 << 20), 9))");
  TovFlateStream stream(MemorySource(packed), 1, 1, 1, 8);
  size_t size = ReadAll(stream).size();
  EXPECT_GE(size, limits::kDecodeFloor - 258);  // the match that would cross is dropped
  EXPECT_LT(size, size_t{80} << 20);
}

}  // namespace
}  // namespace orv
