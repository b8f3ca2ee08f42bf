/*
 * Unit tests of the JPEG decoder on small hand-built files. TJpegParts holds each marker segment
 * as hexadecimal text, so a case can swap one part; Bytes joins the parts through filtertest::Hex
 * before TovDCTStream decodes them. The default parts give one grey 8 x 8 block. The cases cover
 * rejected headers, scan limits, restart markers, truncation, block reads against byte reads and
 * Huffman codes of many lengths. Unusable data gives an empty or shortened image instead of an
 * exception; only a missing source throws.
 */
#include "DCTDecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DCTStream.h"
#include "FilterTestHelpers.h"
#include "Limits.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

// Builds a DQT segment for table 0 with all 64 entries equal to value. QuantTable(8) gives "FFDB
// 0043 00" followed by "08" 64 times, where 0x43 = 67 is 2 length bytes + 1 index byte + 64
// entries.
std::string QuantTable(int value) {
  std::string text = "FFDB 0043 00";
  char digits[3];
  // Two hex digits and the terminator fill the three-byte buffer, so value must be below 256.
  std::snprintf(digits, sizeof digits, "%02X", value);
  for (int i = 0; i < 64; ++i) text += digits;
  return text;
}

// The parts of a small grayscale JPEG, as hexadecimal text, so that a case
// can replace one of them. The Huffman tables have one code each, "0": DC
// size 0 and AC end-of-block, so every block is flat grey (128).
struct TJpegParts {
  std::string soi = "FFD8";
  std::string dqt = QuantTable(8);
  // A baseline frame of 8-bit precision and 8 x 8 size, with one component sampled 1 x 1 that uses
  // quantisation table 0.
  std::string frame = "FFC0 000B 08 0008 0008 01 01 11 00";
  std::string dcTable = "FFC4 0014 00 01000000000000000000000000000000 00";
  std::string acTable = "FFC4 0014 10 01000000000000000000000000000000 00";
  // Empty unless a case inserts segments between the tables and the scan.
  std::string extra;
  std::string scan = "FFDA 0008 01 01 00 00 3F 00";
  std::string data = "3F";
  std::string eoi = "FFD9";

  std::string Bytes() const { return Hex(soi + dqt + frame + dcTable + acTable + extra + scan + data + eoi); }
};


std::string Decode(const std::string& jpeg, int32_t colorTransform = -1) {
  TovDCTStream stream(MemorySource(jpeg), colorTransform);
  return ReadAll(stream);
}

TEST(DCTDecodeTest, FlatBlocksDecodeToTheirLevel) {
  // A DC difference of 0 leaves only the level shift of 128, so all 64 samples are 0x80.
  EXPECT_EQ(Decode(TJpegParts{}.Bytes()), std::string(64, '\x80'));
  TJpegParts dc;
  // The one code now stands for size 1. With quantiser 8 the DC value 1 becomes 8, which adds 8 /
  // 8 = 1 to each sample and gives 0x81.
  dc.dcTable = "FFC4 0014 00 01000000000000000000000000000000 01";
  dc.data = "5F";  // size 1, amplitude 1, end of block, padding
  EXPECT_EQ(Decode(dc.Bytes()), std::string(64, '\x81'));
}

struct THeaderCase {
  // Points to one member of TJpegParts, so each case names the part it replaces.
  std::string TJpegParts::*part;
  std::string value;
  const char* why;
};

// Headers the decoder cannot use give an empty image, never a crash.
TEST(DCTDecodeTest, UnusableHeadersGiveAnEmptyImage) {
  // 514 hex digits give 257 symbol bytes, matching the counts whose last two bytes are 0xFF and
  // 0x02.
  const std::string many(257 * 2, 'A');
  const THeaderCase cases[] = {
      {&TJpegParts::frame, "FFC0 000B 08 0008 0008 01 01 01 00", "horizontal sampling factor 0"},
      {&TJpegParts::frame, "FFC0 000B 08 0008 0008 01 01 50 00", "sampling factor above 4"},
      {&TJpegParts::frame, "FFC0 000B 08 0008 0008 01 01 11 04", "quantisation table index above 3"},
      {&TJpegParts::frame, "FFC0 000B 0C 0008 0008 01 01 11 00", "12-bit precision"},
      {&TJpegParts::frame, "FFC9 000B 08 0008 0008 01 01 11 00", "arithmetic coding"},
      {&TJpegParts::frame, "FFC0 000B 08 0008 0008 05 01 11 00", "five components"},
      {&TJpegParts::frame, "FFC0 000B 08 0000 0008 01 01 11 00", "height 0 (a DNL marker would follow)"},
      {&TJpegParts::frame, "FFC0 000B 08 FFFF FFFF 01 01 11 00", "more samples than the image budget"},
      {&TJpegParts::frame, "FFC0 000B 08 0008 0008 01 01 11 00 FFC0 000B 08 0100 0100 01 01 11 00",
       "a second frame header"},
      {&TJpegParts::dcTable, "FFC4 0014 04 01000000000000000000000000000000 00", "Huffman table index above 3"},
      {&TJpegParts::dcTable, "FFC4 0114 00 0000000000000000000000000000FF02 " + many,
       "Huffman table of 257 symbols"},
      {&TJpegParts::dqt, "FFDB 0043 04" + std::string(128, '1'), "quantisation table index above 3"},
      {&TJpegParts::scan, "FFDA 0008 01 01 40 00 3F 00", "DC table index above 3 in the scan"},
      {&TJpegParts::scan, "FFDA 0008 01 02 00 00 3F 00", "scan component not in the frame"},
      {&TJpegParts::scan, "FFDA 0009 01 01 00 00 3F 00", "scan header length not 2n + 6"},
      {&TJpegParts::extra, "FFDD 0005 0001 00", "restart interval segment of length 5"},
      {&TJpegParts::extra, "FFEE 000E 4E6F74416465626500000000", "APP14 that is not Adobe's"},
      {&TJpegParts::soi, "FFD8 FFCC 0004 0000", "arithmetic conditioning marker"},
  };
  for (const THeaderCase& c : cases) {
    TJpegParts parts;
    // Every other part keeps its working default, so only this part can cause the empty result.
    parts.*c.part = c.value;
    EXPECT_EQ(Decode(parts.Bytes()), "") << c.why;
  }
}

TEST(DCTDecodeTest, ProgressiveScanRangesOutsideTheStandardGiveAnEmptyImage) {
  TJpegParts parts;
  parts.frame = "FFC2 000B 08 0008 0008 01 01 11 00";
  parts.scan = "FFDA 0008 01 01 00 00 00 00";  // DC first scan
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80'));
  // Each of these scan headers carries a spectral or approximation range that lies outside the
  // standard's.
  for (const char* scan : {"FFDA 0008 01 01 00 01 40 00", "FFDA 0008 01 01 00 05 02 00",
                           "FFDA 0008 01 01 00 00 05 00", "FFDA 0008 01 01 00 01 3F E0"}) {
    parts.scan = scan;
    EXPECT_EQ(Decode(parts.Bytes()), "") << scan;
  }
}

// Every DC refinement scan adds 1 to the block's DC coefficient, 1 to the
// samples with a quantiser of 8; scans past the limit are not read.
TEST(DCTDecodeTest, ProgressiveScansStopAtTheScanLimit) {
  for (int refinements : {10, limits::kMaxJpegScans + 5}) {
    TJpegParts parts;
    parts.frame = "FFC2 000B 08 0008 0008 01 01 11 00";
    parts.scan = "FFDA 0008 01 01 00 00 00 00";
    // Each refinement scan header is followed by the data byte 0x80, whose first bit is a
    // refinement bit of 1.
    for (int i = 0; i < refinements; ++i) parts.data += "FFDA 0008 01 01 00 00 00 10 80";
    // The first DC scan counts toward kMaxJpegScans, so at most kMaxJpegScans - 1 refinements are
    // applied. With 10 refinements the level is 138.
    const int applied = std::min(refinements, limits::kMaxJpegScans - 1);
    EXPECT_EQ(Decode(parts.Bytes()), std::string(64, static_cast<char>(128 + applied))) << refinements;
  }
}

TEST(DCTDecodeTest, SkippedSegmentsAndSingleComponentSubsampling) {
  TJpegParts parts;
  // Adds a comment segment, an APP1 whose length of 2 covers only itself, and a JFIF APP0, all
  // before the scan.
  parts.extra = "FFFE 0005 414243 FFE1 0002 FFE0 0010 4A46494600 0101 0000 0100 0100 00";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80')) << "COM, an empty APP1 and JFIF are skipped";
  parts = TJpegParts{};
  // 2 x 2 sampling on the only component still decodes as one 8 x 8 block of 64 samples.
  parts.frame = "FFC0 000B 08 0008 0008 01 01 22 00";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80')) << "one component is always sampled 1 x 1";
}

TEST(DCTDecodeTest, RestartMarkersCycleAndAWrongOneEndsTheImage) {
  TJpegParts parts;
  // The height is 0x50 = 80 lines and the frame is one block wide, so there are ten MCUs. A
  // restart interval of 1 puts a marker between each pair of blocks.
  parts.frame = "FFC0 000B 08 0050 0008 01 01 11 00";  // ten block rows
  parts.extra = "FFDD 0004 0001";
  std::string data = "3F";
  // Marker i follows block i - 1 and carries number (i - 1) % 8, so the ninth marker, i = 9, is
  // FFD0 again.
  for (int i = 1; i < 10; ++i) data += "FFD" + std::to_string((i - 1) % 8) + "3F";
  parts.data = data;
  EXPECT_EQ(Decode(parts.Bytes()), std::string(640, '\x80')) << "RST0..RST7, then RST0 again";
  // Decoding stops at the wrong marker and keeps the two blocks before it, 128 samples.
  parts.data = "3F FFD0 3F FFD2 3F";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80')) << "RST2 where RST1 belongs";
}

TEST(DCTDecodeTest, TruncatedDataKeepsTheWholeRowsDecoded) {
  TJpegParts parts;
  // The data byte holds two blocks of two 0 bits each, then ones as padding.
  parts.frame = "FFC0 000B 08 0018 0008 01 01 11 00";  // three block rows
  parts.data = "0F";                                 // two blocks, then EOI
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80'));
  // Without EOI the data just ends with the source, and the two whole rows are still kept.
  parts.eoi = "";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80')) << "the data just stops";
}

TEST(DCTDecodeTest, LookCharDoesNotAdvanceAndTheStreamKeepsItsSource) {
  auto source = MemorySource(TJpegParts{}.Bytes());
  TovDCTStream stream(source, -1);
  stream.Reset();
  // LookChar gives the first sample without consuming it, so GetChar then returns the same 0x80.
  EXPECT_EQ(stream.LookChar(), 0x80);
  EXPECT_EQ(stream.GetChar(), 0x80);
  EXPECT_EQ(stream.GetSource(), source.get());
  EXPECT_EQ(stream.GetKind(), TovStreamKind::DCT);
  EXPECT_EQ(stream.GetLength(), 0);
}

// Entropy data for TwoLevelDcTable: each block a random DC difference of
// 0 or +-1 and an end of block; never eight 1 bits in a row, so no stuffing.
std::string RandomDcBlocks(int blocks) {
  filtertest::TCodeWriter writer;
  uint32_t state = 12345;
  // A linear congruential generator with a fixed seed, so the data is the same on each run.
  const auto next = [&state] { return (state = state * 1103515245 + 12345) >> 16; };
  for (int i = 0; i < blocks; ++i) {
    // One block in three gets difference 0, written as code 0. The others get code 1 and one
    // amplitude bit: 1 for +1, 0 for -1.
    if (next() % 3 == 0) {
      writer.Put(0, 1);
    } else {
      writer.Put(1, 1);
      writer.Put(static_cast<int>(next() % 2), 1);
    }
    // The AC table's end of block is a 0 bit and ends every block, so at most two 1 bits ever run
    // together.
    writer.Put(0, 1);
  }
  return writer.Bytes();
}

std::string ReadInChunks(TovStream& stream, int32_t chunk) {
  stream.Reset();
  std::string out;
  std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
  // Reads until ReadBuffer returns 0 or less. Reset comes first, so a stream that was read before
  // starts again at its first sample.
  for (int32_t got; (got = stream.ReadBuffer(buffer.data(), chunk)) > 0;) {
    out.append(buffer.begin(), buffer.begin() + got);
  }
  return out;
}

struct TBlockReadCase {
  std::string frame;
  std::string scan;
  // The number of 8 x 8 blocks that the entropy data holds for this frame.
  int blocks;
  bool truncated;
  const char* why;
};

// Block reads copy the decoded rows; they give what GetChar gives one sample
// at a time, whatever the size of the reads.
TEST(DCTDecodeTest, BlockReadsGiveTheSamplesOfByteReads) {
  // Height 0x1D = 29 and width 0x1E = 30. Component 1 sampled 2 x 2 makes 16 x 16 MCUs, so 2 x 2
  // MCUs of 4 + 1 + 1 blocks, 24 in all.
  const std::string threeComponents = "FFC0 0011 08 001D 001E 03 01 22 00 02 11 00 03 11 00";
  const std::string threeScan = "FFDA 000C 03 01 00 02 00 03 00 00 3F 00";
  // One component at 24 x 24 is 9 blocks. Four components at 16 x 8, sampled 1 x 1, are 2 MCUs of
  // 4 blocks each, so 8 blocks.
  const TBlockReadCase cases[] = {
      {"FFC0 000B 08 0018 0018 01 01 11 00", "FFDA 0008 01 01 00 00 3F 00", 9, false, "one component"},
      {threeComponents, threeScan, 24, false, "YCbCr, luminance sampled 2 x 2, width and height not whole MCUs"},
      {threeComponents, threeScan, 24, true, "YCbCr whose data stops in the second MCU row"},
      {"FFC0 0014 08 0008 0010 04 01 11 00 02 11 00 03 11 00 04 11 00",
       "FFDA 000E 04 01 00 02 00 03 00 04 00 00 3F 00", 8, false, "four components"},
  };
  for (const TBlockReadCase& c : cases) {
    TJpegParts parts;
    parts.frame = c.frame;
    parts.scan = c.scan;
    // Two codes of length 1: code 0 for DC size 0 and code 1 for size 1, which are the codes
    // RandomDcBlocks writes.
    parts.dcTable = "FFC4 0015 00 02000000000000000000000000000000 00 01";
    std::string data = RandomDcBlocks(c.blocks);
    // Keeping two thirds of the data makes the image stop inside its second MCU row.
    if (c.truncated) data.resize(data.size() * 2 / 3);
    // The entropy data is already raw bytes, so only the header parts and EOI go through Hex.
    TovDCTStream stream(MemorySource(Hex(parts.soi + parts.dqt + parts.frame + parts.dcTable + parts.acTable +
                                         parts.scan) + data + Hex(parts.eoi)),
                        -1);
    const std::string byBytes = ReadAll(stream);
    // Some neighbouring samples must differ; otherwise reads in the wrong order could still match.
    EXPECT_NE(std::adjacent_find(byBytes.begin(), byBytes.end(), std::not_equal_to<>()), byBytes.end())
        << c.why << ": samples that differ show the order";
    // Reads of 1, 5, 47 and 4096 bytes end inside blocks, across rows and past the whole image.
    for (int32_t chunk : {1, 5, 47, 4096}) {
      EXPECT_EQ(ReadInChunks(stream, chunk), byBytes) << c.why << ", reads of " << chunk;
    }
  }
}

struct TCodeLengthCase {
  int size;       // DC difference category
  int amplitude;  // its size bits
  bool restarts;  // an RST marker after each block
  const char* why;
};

// Three blocks whose DC code, in a table of that one code, is length zero bits.
std::string ThreeBlocksWithCodeLength(int length, const TCodeLengthCase& c) {
  TJpegParts parts;
  parts.frame = "FFC0 000B 08 0008 0018 01 01 11 00";
  std::string counts(32, '0');
  // The 16 count bytes are written as 32 hex digits. Digit 2 × length - 1 is the low digit of the
  // count for that length, so length 9 sets index 17 and makes count 9 equal to 1.
  counts[static_cast<size_t>(2 * length - 1)] = '1';
  char symbol[3];
  std::snprintf(symbol, sizeof symbol, "%02X", c.size);
  // The table's one symbol is the case's DC size.
  parts.dcTable = "FFC4 0014 00 " + counts + symbol;
  if (c.restarts) parts.extra = "FFDD 0004 0001";
  std::string data;
  filtertest::TCodeWriter writer;
  for (int block = 0; block < 3; ++block) {
    writer.Put(0, length);
    // The amplitude takes size bits, and none when the size is 0.
    writer.Put(c.amplitude, c.size);
    writer.Put(0, 1);  // end of block
    if (c.restarts && block < 2) {
      // Flushes the bits written so far and appends FF D0 or FF D1 as raw bytes. A fresh writer
      // then starts the next interval.
      data += writer.Bytes() + Hex("FF") + static_cast<char>(0xD0 + block);
      writer = filtertest::TCodeWriter{};
    }
  }
  data += writer.Bytes();
  return Hex(parts.soi + parts.dqt + parts.frame + parts.dcTable + parts.acTable + parts.extra + parts.scan) + data +
         Hex(parts.eoi);
}

// Codes up to nine bits are looked up in a table, longer ones read bit by
// bit: a code decodes alike at every length, next to markers too.
TEST(DCTDecodeTest, CodesOfEveryLengthDecodeAlike) {
  const TCodeLengthCase cases[] = {
      {0, 0, false, "no amplitude bits"},
      {5, 0x1A, false, "a positive difference"},
      {4, 0x3, false, "a negative difference"},
      {5, 0x1A, true, "restart markers after unaligned bits"},
      {11, 0x432, false, "eleven amplitude bits"},
  };
  for (const TCodeLengthCase& c : cases) {
    const std::string shortest = Decode(ThreeBlocksWithCodeLength(1, c));
    // The one-bit code gives three 8 x 8 blocks, 192 samples.
    EXPECT_EQ(shortest.size(), 192u) << c.why;
    // These lengths lie on both sides of the nine-bit lookup and reach 16 bits, the longest a code
    // can be.
    for (int length : {8, 9, 10, 16}) {
      EXPECT_EQ(Decode(ThreeBlocksWithCodeLength(length, c)), shortest) << c.why << ", " << length << " bits";
    }
  }
}

TEST(DCTDecodeTest, MissingSourceIsAnInvalidStream) {
  // A decoder without a source throws ExInvalidStream on Reset.
  TovDCTDecode decoder(nullptr, -1);
  EXPECT_THROW(decoder.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
