#include "DCTDecode.h"

#include <gtest/gtest.h>

#include "DCTStream.h"
#include "FilterTestHelpers.h"
#include "Limits.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::Hex;
using filtertest::MemorySource;
using filtertest::ReadAll;

std::string QuantTable(int value) {
  std::string text = "FFDB 0043 00";
  char digits[3];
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
  std::string frame = "FFC0 000B 08 0008 0008 01 01 11 00";
  std::string dcTable = "FFC4 0014 00 01000000000000000000000000000000 00";
  std::string acTable = "FFC4 0014 10 01000000000000000000000000000000 00";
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
  EXPECT_EQ(Decode(TJpegParts{}.Bytes()), std::string(64, '\x80'));
  TJpegParts dc;
  dc.dcTable = "FFC4 0014 00 01000000000000000000000000000000 01";
  dc.data = "5F";  // size 1, amplitude 1, end of block, padding
  EXPECT_EQ(Decode(dc.Bytes()), std::string(64, '\x81'));
}

struct THeaderCase {
  std::string TJpegParts::*part;
  std::string value;
  const char* why;
};

// Headers the decoder cannot use give an empty image, never a crash.
TEST(DCTDecodeTest, UnusableHeadersGiveAnEmptyImage) {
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
    parts.*c.part = c.value;
    EXPECT_EQ(Decode(parts.Bytes()), "") << c.why;
  }
}

TEST(DCTDecodeTest, ProgressiveScanRangesOutsideTheStandardGiveAnEmptyImage) {
  TJpegParts parts;
  parts.frame = "FFC2 000B 08 0008 0008 01 01 11 00";
  parts.scan = "FFDA 0008 01 01 00 00 00 00";  // DC first scan
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80'));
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
    for (int i = 0; i < refinements; ++i) parts.data += "FFDA 0008 01 01 00 00 00 10 80";
    const int applied = std::min(refinements, limits::kMaxJpegScans - 1);
    EXPECT_EQ(Decode(parts.Bytes()), std::string(64, static_cast<char>(128 + applied))) << refinements;
  }
}

TEST(DCTDecodeTest, SkippedSegmentsAndSingleComponentSubsampling) {
  TJpegParts parts;
  parts.extra = "FFFE 0005 414243 FFE1 0002 FFE0 0010 4A46494600 0101 0000 0100 0100 00";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80')) << "COM, an empty APP1 and JFIF are skipped";
  parts = TJpegParts{};
  parts.frame = "FFC0 000B 08 0008 0008 01 01 22 00";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(64, '\x80')) << "one component is always sampled 1 x 1";
}

TEST(DCTDecodeTest, RestartMarkersCycleAndAWrongOneEndsTheImage) {
  TJpegParts parts;
  parts.frame = "FFC0 000B 08 0050 0008 01 01 11 00";  // ten block rows
  parts.extra = "FFDD 0004 0001";
  std::string data = "3F";
  for (int i = 1; i < 10; ++i) data += "FFD" + std::to_string((i - 1) % 8) + "3F";
  parts.data = data;
  EXPECT_EQ(Decode(parts.Bytes()), std::string(640, '\x80')) << "RST0..RST7, then RST0 again";
  parts.data = "3F FFD0 3F FFD2 3F";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80')) << "RST2 where RST1 belongs";
}

TEST(DCTDecodeTest, TruncatedDataKeepsTheWholeRowsDecoded) {
  TJpegParts parts;
  parts.frame = "FFC0 000B 08 0018 0008 01 01 11 00";  // three block rows
  parts.data = "0F";                                 // two blocks, then EOI
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80'));
  parts.eoi = "";
  EXPECT_EQ(Decode(parts.Bytes()), std::string(128, '\x80')) << "the data just stops";
}

TEST(DCTDecodeTest, LookCharDoesNotAdvanceAndTheStreamKeepsItsSource) {
  auto source = MemorySource(TJpegParts{}.Bytes());
  TovDCTStream stream(source, -1);
  stream.Reset();
  EXPECT_EQ(stream.LookChar(), 0x80);
  EXPECT_EQ(stream.GetChar(), 0x80);
  EXPECT_EQ(stream.GetSource(), source.get());
  EXPECT_EQ(stream.GetKind(), TovStreamKind::DCT);
  EXPECT_EQ(stream.GetLength(), 0);
}

TEST(DCTDecodeTest, MissingSourceIsAnInvalidStream) {
  TovDCTDecode decoder(nullptr, -1);
  EXPECT_THROW(decoder.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
