/*
 * Tests the PDF stream filters: Flate inflate and deflate with optional size limits and
 * predictors, ASCII85 and hex decoding, and LZW decoding with its code-width switch. Most tests
 * are tables whose rows pair an input with the expected output and a reason that is printed on
 * failure. Helpers at the top build zlib streams and bit-packed LZW codes, so each input is exact.
 * The Flate rows check that cut or damaged input yields the good prefix rather than nothing, and
 * that output stops at the decode budget or at a limit the caller gives.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Limits.h"
#include "PdxAscii85.h"
#include "PdxFlate.h"
#include "PdxLZW.h"

namespace orv::pdx {
namespace {

// Thin wrapper so the tests read as Deflate(text); the stream it returns comes from the library's
// own DeflateString.
std::string Deflate(std::string_view data) { return DeflateString(data); }

// MSB-first LZW codes of the given widths.
std::string PackCodes(const std::vector<std::pair<uint32_t, int>>& codes) {
  // bits keeps the pending code bits at its low end and count says how many there are; each code
  // is shifted in after the earlier ones.
  std::string out;
  uint64_t bits = 0;
  int count = 0;
  for (auto [code, width] : codes) {
    bits = (bits << width) | code;
    count += width;
    // Emit whole bytes from the top of the pending bits: the first 9-bit code leaves count 1 after
    // one byte, and the second raises it to 10, giving another byte and leaving 2 bits.
    while (count >= 8) {
      out += static_cast<char>((bits >> (count - 8)) & 0xFF);
      count -= 8;
    }
  }
  // Pad the last partial byte with zero bits on the right, so two 9-bit codes make a third byte
  // holding their final 2 bits and six zeros.
  if (count > 0) out += static_cast<char>((bits << (8 - count)) & 0xFF);
  return out;
}

TEST(PdxFlate, InflateKeepsWhatCameBeforeDamage) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\n";
  const std::string packed = Deflate(text);
  EXPECT_EQ(InflateString(packed), text);
  // Half a stream never reaches its end, yet InflateString still returns what it decoded up to the
  // cut.
  const std::string cut = InflateString(packed.substr(0, packed.size() / 2));
  EXPECT_FALSE(cut.empty());
  EXPECT_EQ(text.compare(0, cut.size(), cut), 0) << "a cut stream gives a prefix";
  std::string broken = packed;
  broken[2] = static_cast<char>(0xFF);  // an invalid block type right after the header
  // The broken stream may give nothing at all, but whatever it gives must be a prefix of the text.
  EXPECT_TRUE(text.starts_with(InflateString(broken)));
  // Empty input and input without a zlib header both inflate to nothing, and deflating nothing
  // gives an empty string rather than a stream.
  EXPECT_EQ(InflateString(""), "");
  EXPECT_EQ(InflateString("not zlib at all"), "");
  EXPECT_EQ(DeflateString(""), "");
}

// A zlib stream asking for a preset dictionary ends at once.
TEST(PdxFlate, PresetDictionaryEndsTheLoop) {
  // The stream is built by hand so that its header flags a preset dictionary; the plain Deflate
  // helper sets no dictionary.
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, Z_DEFAULT_COMPRESSION), Z_OK);
  const std::string dictionary = "dictionary words";
  deflateSetDictionary(&zs, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  std::string input = "dictionary words again and again";
  std::string out(256, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(input.data());
  zs.avail_in = static_cast<uInt>(input.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  // InflateString has no dictionary to give, so the output is empty.
  EXPECT_EQ(InflateString(out), "");
}

// The buffer grows once to the measured rest up to 16 MiB, step by step
// beyond: the data comes back whole either way.
TEST(PdxFlate, InflateGivesLargeOutputWhole) {
  // 3 MiB stays under the 16 MiB single growth, while 17 MiB goes past it and takes the stepwise
  // path.
  for (size_t size : {size_t{3} << 20, size_t{17} << 20}) {
    std::string text(size, '\0');
    // Six-bit values built from i * 7 and a slowly rising i / 4099 term, so the data compresses
    // without being one byte repeated.
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 4099) & 0x3F);
    const std::string packed = Deflate(text);
    const std::string inflated = InflateString(packed);
    EXPECT_EQ(inflated.size(), size);
    // EXPECT_TRUE on == keeps a mismatch from printing megabytes of string.
    EXPECT_TRUE(inflated == text) << size;
    const std::string cut = InflateString(packed.substr(0, packed.size() / 2));
    EXPECT_TRUE(!cut.empty() && text.starts_with(cut)) << "a cut stream of " << size << " gives a prefix";
  }
}

// A caller that knows the size it needs gets that much at most, whatever
// the stream holds, and a reader taking it a piece at a time gets the same
// bytes: damage keeps what came before it.
TEST(PdxFlate, InflateHonoursTheSizeTheCallerNeeds) {
  // The same pattern as above, at 17 MiB, so the large row runs past the size measured without a
  // limit.
  std::string text(size_t{17} << 20, '\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>((i * 7 + i / 4099) & 0x3F);
  const std::string small = text.substr(0, 100'000);
  const std::string packed = Deflate(small), large = Deflate(text);
  std::string damaged = packed;
  // XOR with 0x55 in the middle of the stream damages the deflate data and leaves the header
  // intact.
  damaged[packed.size() / 2] = static_cast<char>(damaged[packed.size() / 2] ^ 0x55);
  const std::string cut = InflateString(packed.substr(0, packed.size() / 2));
  ASSERT_TRUE(!cut.empty() && small.starts_with(cut));
  std::string badSum = packed, badHeader = packed;
  // Flipping a bit of the last byte spoils the Adler-32 trailer; flipping bit 0 of byte 1 changes
  // the header's value by one, so it is no longer a multiple of 31 and fails the header check.
  badSum.back() = static_cast<char>(badSum.back() ^ 1);
  badHeader[1] = static_cast<char>(badHeader[1] ^ 1);
  struct Row {
    std::string data;
    size_t limit;
    std::string expected;
    const char* why;
  } rows[] = {
      {packed, small.size(), small, "the size the stream holds"},
      {packed, small.size() - 999, small.substr(0, small.size() - 999), "a stream longer than the need"},
      {packed, small.size() + 999, small, "a stream shorter than the need"},
      {packed, size_t{1} << 40, small, "a claim far past the data"},
      {packed.substr(0, packed.size() / 2), small.size(), cut, "a cut stream gives what it holds"},
      {damaged, small.size(), InflateString(damaged), "damage ends it as without a size"},
      {large, text.size(), text, "beyond the size measured without a limit"},
      {"not zlib at all", 100, "", "no stream"},
      {badHeader, small.size(), "", "a header whose check fails"},
      {badSum, small.size(), small, "a checksum that does not match keeps the output"},
  };
  // Each row is checked once through InflateString with its limit, then again through
  // TInflateReader with two piece sizes.
  for (const Row& row : rows) {
    EXPECT_TRUE(InflateString(row.data, row.limit) == row.expected) << row.why;
    // 7-byte pieces force many small reads across block boundaries; 1 MiB pieces take few reads.
    for (const size_t piece : {size_t{7}, size_t{1} << 20}) {
      TInflateReader reader(row.data, row.limit);
      std::string read;
      std::vector<uint8_t> buffer(piece);
      // got starts equal to piece so the loop is entered; a read shorter than the piece ends it,
      // so a total that is a whole number of pieces needs one further read.
      for (size_t got = piece; got == piece;) {
        got = reader.Read(buffer);
        read.append(reinterpret_cast<const char*>(buffer.data()), got);
      }
      EXPECT_TRUE(read == row.expected) << row.why << ", read " << piece << " bytes at a time";
    }
  }
}

TEST(PdxFlate, InflateStopsAtTheDecodeBudget) {
  // The zeros inflate to 1 MiB more than the budget for a one-byte input, while the packed stream
  // stays under 1 MiB.
  const std::string zeros(limits::DecodeBudget(1) + (1 << 20), '\0');
  const std::string packed = Deflate(zeros);
  ASSERT_LT(packed.size(), 1u << 20);
  // The output length equals the budget for the packed stream's size, not the full run of zeros.
  EXPECT_EQ(InflateString(packed).size(), limits::DecodeBudget(packed.size()));
}

// The bytes a zlib stream takes, found by inflating it: its checksum only
// where the bytes after the deflate data are it, what follows not counted;
// a stream that never ends or one past the budget or the cap has no length.
TEST(PdxFlate, StreamLengthEndsAfterTheChecksum) {
  const std::string packed = Deflate("a stream, then bytes that are not its own");
  // Stored blocks keep their bytes literally, so the text EI appears inside the stream's own data.
  const std::string stored = DeflateString("EI EI EI", TDeflateEffort::Stored);
  const std::string bomb = Deflate(std::string(limits::DecodeBudget(1) + (1 << 20), '\0'));
  // The budget for the bomb plus its 4-byte tail is below the bomb's inflated size, so that row
  // must fail on the budget.
  ASSERT_GT(limits::DecodeBudget(1) + (1 << 20), limits::DecodeBudget(bomb.size() + 4));
  // Length of the stream without its 4-byte Adler-32 trailer.
  const size_t deflated = packed.size() - 4;
  const struct {
    std::string data;
    std::optional<size_t> length;
    const char* why;
    // cap defaults to SIZE_MAX, so only the last two rows set one.
    size_t cap = SIZE_MAX;
  } rows[] = {
      {packed, packed.size(), "the whole stream"},
      {packed + " EI Q", packed.size(), "bytes after it"},
      {stored + " EI Q", stored.size(), "stored blocks holding EI"},
      {packed.substr(0, deflated) + "\nEI Q", deflated, "no checksum: the EI after the deflate data is not taken"},
      {packed.substr(0, packed.size() - 2), deflated, "a checksum cut short is no checksum"},
      {packed.substr(0, packed.size() / 2), std::nullopt, "a stream cut short never ends"},
      {"x" + packed, std::nullopt, "no zlib header"},
      {bomb + "tail", std::nullopt, "output past the decode budget"},
      {bomb + "tail", std::nullopt, "output past the cap", 1 << 20},
      {packed, packed.size(), "output within the cap", 100},
  };
  for (const auto& row : rows) EXPECT_EQ(ZlibStreamLength(row.data, row.cap), row.length) << row.why;
}

// Rows repeated by the deflater read back as if each had been written, with
// the stream's checksum (uncompress checks it), whatever the rows' width.
TEST(PdxFlate, DeflaterRepeatsRowsAsIfWritten) {
  struct Row {
    std::string before, row;
    uint64_t times;
    const char* why;
  } rows[] = {{"head", "abc", 5, "a few rows are written one by one"},
              {"head", "seven b", 100'000, "many short rows: copies of one block"},
              {"", std::string(1, '\xff'), 3'000'000, "a run of one byte"},
              {"x", std::string(40'000, 'w') + "edge", 12, "rows wider than the window"},
              {"", "odd row of 13", 2'521, "a count that is not a whole number of copies"}};
  // The expected text writes the row the given number of times between before and tail, and zlib's
  // uncompress checks the result.
  for (const Row& row : rows) {
    std::string expected = row.before;
    for (uint64_t i = 0; i < row.times; ++i) expected += row.row;
    expected += "tail";
    TDeflater deflater;
    deflater.Write(AsBytes(row.before));
    deflater.Repeat(AsBytes(row.row), row.times);
    deflater.Write(AsBytes(std::string_view("tail")));
    const std::string packed = deflater.Finish();
    // One byte beyond the expected length lets output that is one byte too long still fit, so it
    // shows up as a length mismatch.
    std::string out(expected.size() + 1, '\0');
    uLongf length = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
              Z_OK)
        << row.why;
    out.resize(length);
    EXPECT_TRUE(out == expected) << row.why;
  }
}

TEST(PdxFlate, PredictorsUndoTheirRows) {
  struct Row {
    TPDFFlateParms parms;
    std::string encoded;  // before deflating
    std::string expected;
    const char* why;
  };
  // Fields run predictor, colours, bits per component, columns, as the rows bear out: in the
  // first, Sub over 3 columns turns 1 1 1 into 1 2 3, then Up adds that row to 5 5 5, giving 6 7
  // 8.
  const std::vector<Row> rows = {
      {{12, 1, 8, 3}, std::string("\x01\x01\x01\x01\x02\x05\x05\x05", 8), "\x01\x02\x03\x06\x07\x08", "Sub, then Up"},
      {{12, 1, 8, 2}, std::string("\x03\x04\x04\x03\x02\x02", 6), "\x04\x06\x04\x07", "Average"},
      {{12, 1, 8, 2}, std::string("\x04\x05\x01\x04\x01\x01", 6), "\x05\x06\x06\x07", "Paeth"},
      {{2, 3, 8, 2}, std::string("\x01\x02\x03\x01\x01\x01", 6), "\x01\x02\x03\x02\x03\x04", "TIFF on 3 colours"},
      {{12, 3, 4, 2}, std::string("\x01\x10\x01\x01", 4), "\x10\x01\x11", "4-bit RGB steps two bytes"},
      {{12, 1, 8, 2}, std::string("\x09\x01\x02\x00\x07", 5), std::string("\x01\x02", 2), "unknown type leaves the row; a part row goes"},
      {{1, 1, 8, 2}, "abc", "ab", "no predictor, whole rows only"},
  };
  // With 3 colours of 4 bits a pixel takes 12 bits, so Sub steps back two bytes over a 3-byte row
  // of 2 columns: 0x01 plus the 0x10 two bytes earlier gives 0x11.
  for (const Row& row : rows) {
    const std::optional<std::string> decoded = InflateWithPredictor(Deflate(row.encoded), row.parms);
    ASSERT_TRUE(decoded.has_value()) << row.why;
    EXPECT_EQ(*decoded, row.expected) << row.why;
  }
  EXPECT_FALSE(InflateWithPredictor(Deflate("abc"), {12, 0, 8, 1}).has_value()) << "rows of no bytes";
  EXPECT_FALSE(InflateWithPredictor(Deflate("abc"), {12, -1, 8, 1}).has_value());
  // 32 colours of 16 bits over 2^30 columns make rows past the limit, so no output comes back.
  EXPECT_FALSE(InflateWithPredictor(Deflate("abc"), {12, 32, 16, 1 << 30}).has_value()) << "rows beyond the limit";
  // With left 10, up 20 and upper-left 5, p is 25 and the distances are 15, 5 and 20, so up is
  // chosen.
  EXPECT_EQ(PaethPredictor(10, 20, 5), 20);
}

TEST(PdxAscii85, DecodesGroupsAndEnds) {
  struct Row {
    std::string text;
    std::string expected;
    const char* why;
  };
  // Five characters give four bytes, z alone gives four zero bytes, and a last group of n
  // characters gives n - 1 bytes, so one leftover character gives none.
  const std::vector<Row> rows = {
      {"!!!!!~>", std::string(4, '\0'), "five ! are zero"},
      {"z~>", std::string(4, '\0'), "z is a zero group"},
      {"~>", "", "empty"},
      {"87cURD]j7BEbo80~>", "Hello world!", "plain text"},
      {"87cU RD]\nj7BE bo80~>", "Hello world!", "white space is dropped"},
      {"87cURD]j7BEbo8~>", "Hello world", "a partial group gives n-1 bytes"},
      {"87cURD]j7BEbo80", "Hello world!", "no end marker: the groups present"},
      {"87cUR~>D]i", "Hell", "nothing after the marker"},
      {"s8W-\"~>", std::string(4, '\0'), "a group above 32 bits is zero"},
      {"!~>", "", "one leftover character gives nothing"},
  };
  for (const Row& row : rows) EXPECT_EQ(ASCII85DecodeString(row.text), row.expected) << row.why;
}

TEST(PdxAscii85, EncodesAndRoundTrips) {
  EXPECT_EQ(ASCII85EncodeString(std::string(4, '\0')), "z~>");
  // A single zero byte encodes as a short group of two characters, because z stands only for a
  // full group of four zeros.
  EXPECT_EQ(ASCII85EncodeString(std::string(1, '\0')), "!!~>");
  EXPECT_EQ(ASCII85EncodeString(""), "~>");
  EXPECT_EQ(ASCII85EncodeString("Hello world!"), "87cURD]j7BEbo80~>");
  std::string all;
  // Since 37 is odd, 256 consecutive values of i * 37, cut to a byte, cover every byte value.
  for (int i = 0; i < 1000; ++i) all += static_cast<char>(i * 37);
  const std::string encoded = ASCII85EncodeString(all);
  // Long output is broken into lines with CRLF, and the first break comes within the first 75
  // characters.
  EXPECT_NE(encoded.find("\r\n"), std::string::npos);
  EXPECT_LE(encoded.find("\r\n"), 75u);
  EXPECT_EQ(ASCII85DecodeString(encoded), all);
}

TEST(PdxHex, HexStringToBytes) {
  // White space is skipped, letter case does not matter, and an odd final digit is padded with
  // zero, so 6> gives 0x60.
  EXPECT_EQ(HexStringToBytes("<48 65 6c6C 6>"), "Hel\x6c`");
  EXPECT_EQ(HexStringToBytes("<>"), "");
  // Without the opening angle bracket nothing is decoded.
  EXPECT_EQ(HexStringToBytes("4142"), "");
  // Characters that are not hex digits do not stop decoding: the result is a zero byte followed by
  // A.
  EXPECT_EQ(HexStringToBytes("<ZZ41>"), std::string("\0A", 2));
}

TEST(PdxLZW, DecodesTheStandardExample) {
  // The example of the PDF reference: 45 45 45 45 45 65 45 45 45 66.
  const std::string data("\x80\x0b\x60\x50\x22\x0c\x0c\x85\x01", 9);
  TPDFLZWDecompressor lzw;
  // EarlyChange is set explicitly for this example, since the code width it implies decides how
  // the packed bits split into codes.
  lzw.EarlyChange = true;
  EXPECT_EQ(lzw.Decompress(data), "\x2d\x2d\x2d\x2d\x2d\x41\x2d\x2d\x2d\x42");
}

// With EarlyChange the codes widen one entry sooner: the same 9-bit code
// sequence read with the other setting decodes differently after the switch.
TEST(PdxLZW, CodeWidthFollowsEarlyChange) {
  // After the clear code and 'a', each further 9-bit letter adds one table entry, so the next free
  // entry reaches switchAfter + 1: 511 with EarlyChange, 512 without, where the reader moves to
  // 10-bit codes.
  auto build = [](int switchAfter) {
    std::vector<std::pair<uint32_t, int>> codes = {{256, 9}, {'a', 9}};
    for (int next = 258; next <= switchAfter; ++next) codes.push_back({static_cast<uint32_t>('a' + next % 26), 9});
    codes.push_back({'Z', 10});
    codes.push_back({257, 10});
    return PackCodes(codes);
  };
  for (bool early : {false, true}) {
    const std::string data = build(early ? 510 : 511);
    TPDFLZWDecompressor lzw;
    lzw.EarlyChange = early;
    const std::string out = lzw.Decompress(data);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), 'Z') << "EarlyChange " << early;
  }
  TPDFLZWDecompressor early;
  early.EarlyChange = true;
  // With EarlyChange, the sequence built for 511 holds one 9-bit code more than the reader takes
  // before widening, so 'Z' and the end code are read out of step.
  const std::string late = early.Decompress(build(511));
  EXPECT_TRUE(late.empty() || late.back() != 'Z') << "read a code too late";
}

TEST(PdxLZW, ClearEndAndTiffPredictor) {
  TPDFLZWDecompressor noEnd;
  EXPECT_EQ(noEnd.Decompress(PackCodes({{'A', 9}, {'B', 9}})), "AB") << "no end code: the input runs out";
  TPDFLZWDecompressor cleared;
  // After the clear code the table starts again, so 'B' then 'C' define entry 258 as BC, and the
  // next code repeats it: A, B, C, BC.
  EXPECT_EQ(cleared.Decompress(PackCodes({{'A', 9}, {256, 9}, {'B', 9}, {'C', 9}, {258, 9}, {257, 9}})), "ABCBC");
  TPDFLZWDecompressor tiff;
  const std::optional<std::string> rows =
      tiff.DecompressWithParms(PackCodes({{1, 9}, {1, 9}, {1, 9}, {2, 9}, {257, 9}}), {2, 1, 8, 2});
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(*rows, "\x01\x02\x01\x03");
  TPDFLZWDecompressor zero;
  // Zero colours is refused with no value, as for Flate.
  EXPECT_FALSE(zero.DecompressWithParms(PackCodes({{1, 9}}), {2, 0, 8, 2}).has_value());
  TPDFLZWDecompressor empty;
  EXPECT_EQ(empty.Decompress(""), "");
}

}  // namespace
}  // namespace orv::pdx
