/*
 * Checks TovCCITTStream and TovCCITTDecode on hand-built bit strings assembled from ITU-T T.4 code
 * words. Bits turns text of 0 and 1 into packed bytes, Join concatenates code words, and Decode
 * runs a stream with one set of parameters. The cases compare the output bytes with each
 * parameter's effect. Further tests cover over-full rows, all-zero input, peeking versus taking a
 * byte, Reset, the column limit and a missing source.
 */
#include "CCITTDecode.h"

#include <gtest/gtest.h>

#include "CCITTStream.h"
#include "FilterTestHelpers.h"
#include "Limits.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

using filtertest::MemorySource;
using filtertest::ReadAll;

// Bytes from text of '0'/'1' bits (blanks ignored), zero-padded to a byte.
std::string Bits(std::string_view text) {
  // Bits go in most significant first. A final partial byte is shifted so its bits sit at the top,
  // so "101" gives 0xA0.
  std::string bytes;
  int count = 0;
  unsigned value = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    value = value * 2 + (c == '1' ? 1 : 0);
    if (++count == 8) {
      bytes.push_back(static_cast<char>(value));
      count = 0;
      value = 0;
    }
  }
  if (count > 0) bytes.push_back(static_cast<char>(value << (8 - count)));
  return bytes;
}

struct TFaxParameters {
  // The defaults are K 0 (one-dimensional), 1728 columns, Rows 0 and EndOfBlock on. Designated
  // initializers in the cases change only the fields they name and must follow this declaration
  // order.
  int32_t k = 0;
  bool endOfLine = false;
  bool encodedByteAlign = false;
  int32_t columns = 1728;
  int32_t rows = 0;
  bool endOfBlock = true;
  bool blackIs1 = false;
};

std::string Decode(const std::string& data, const TFaxParameters& p) {
  TovCCITTStream stream(MemorySource(data), p.k, p.endOfLine, p.encodedByteAlign, p.columns, p.rows, p.endOfBlock,
                        p.blackIs1);
  return ReadAll(stream);
}

// Code words of ITU-T T.4 used below.
constexpr std::string_view kEol = "000000000001";
// kWhite1728 is a makeup code, so a full 1728-pixel white row still needs the terminating kWhite0
// after it.
constexpr std::string_view kWhite0 = "00110101", kWhite1 = "000111", kWhite3 = "1000", kWhite8 = "10011",
                           kWhite10 = "00111", kWhite1728 = "010011011";
constexpr std::string_view kBlack0 = "0000110111", kBlack7 = "00011", kBlack10 = "0000100";
constexpr std::string_view kHorizontal = "001", kV0 = "1";

std::string Join(std::initializer_list<std::string_view> parts, int repeat = 1) {
  std::string text;
  for (int i = 0; i < repeat; ++i) {
    for (std::string_view part : parts) text += part;
  }
  return text;
}

struct TFaxCase {
  std::string bits;
  TFaxParameters parameters;
  std::string expected;
  const char* why;
};

TEST(CCITTDecodeTest, DecodesRowsAsTheFaxCodesDescribeThem) {
  // A full row is 1728 / 8 = 216 bytes, and white pixels come out as 1 bits when BlackIs1 is
  // false.
  const std::string white1728Row(216, '\xFF');
  // Worked row: white 3 then black 7 over ten columns gives 1110000000, which six zero padding
  // bits turn into E0 00. With white 8 and black 7 the runs exceed ten columns and are cut,
  // leaving FF 00. Six end-of-line codes in a row end the data, so the white runs after them add
  // nothing. In the K 1 case, tag 1 marks a one-dimensional row and tag 0 a two-dimensional one,
  // whose V0 copies the row above.
  const TFaxCase cases[] = {
      {Join({kWhite3, kBlack7}), {.columns = 10, .rows = 1, .endOfBlock = false}, std::string("\xE0\x00", 2),
       "ten columns give two bytes, padding bits 0"},
      {Join({kWhite3, kBlack7}), {.columns = 10, .rows = 1, .endOfBlock = false, .blackIs1 = true}, "\x1F\xFF",
       "BlackIs1 inverts the whole byte, padding included"},
      {Join({kWhite0, kBlack10}), {.columns = 10, .rows = 1, .endOfBlock = false}, std::string(2, '\0'),
       "a row that starts black has a white run of 0"},
      {Join({kWhite10}, 3), {.columns = 10, .rows = 2, .endOfBlock = false}, "\xFF\xC0\xFF\xC0",
       "without EndOfBlock, Rows rows come out even when more data follows"},
      {Join({kWhite8, kBlack7}), {.columns = 10, .rows = 1, .endOfBlock = false}, std::string("\xFF\x00", 2),
       "runs adding up to more than Columns are trimmed"},
      {Join({kWhite1728, kWhite0}) + Join({kEol}, 6) + Join({kWhite10}, 4), {}, white1728Row,
       "defaults: one-dimensional rows until the return-to-control sequence"},
      {Join({kV0}) + Join({kEol}, 2) + Join({kV0}, 16), {.k = -1, .columns = 8}, "\xFF",
       "Group 4 data ends at the end-of-facsimile-block"},
      {"1000 0000 1000 0000", {.k = -1, .encodedByteAlign = true, .columns = 8}, "\xFF\xFF",
       "EncodedByteAlign: every row starts on a byte boundary"},
      {"1000 0000 1000 0000", {.k = -1, .columns = 8}, "\xFF",
       "without EncodedByteAlign the zero bits end the data"},
      {"0011 1000 0011 1000", {.encodedByteAlign = true, .columns = 10}, "\xFF\xC0\xFF\xC0",
       "K 0 without end-of-line codes: EncodedByteAlign starts each row on a byte"},
      {Join({kWhite8, kBlack7}) + "1" + Join({kEol, kWhite10}), {.endOfLine = true, .columns = 10},
       std::string("\xFF\x00\xFF\xC0", 4), "EndOfLine: after a damaged row decoding resumes at the next end-of-line"},
      {Join({kEol, "1", kWhite10, kEol, "0", kV0}), {.k = 1, .columns = 10}, "\xFF\xC0\xFF\xC0",
       "K > 0: the tag bit after each end-of-line chooses the row's coding"},
      {Join({kEol, kWhite10, kEol}), {.columns = 10}, "\xFF\xC0",
       "a trailing end-of-line with no data after it is no row"},
  };
  for (const TFaxCase& c : cases) {
    EXPECT_EQ(Decode(Bits(c.bits), c.parameters), c.expected) << c.why;
  }
}

TEST(CCITTDecodeTest, BusyRowOfZeroLengthRunsStaysInsideTheRow) {
  // Each horizontal mode adds a white run of 1 and a black run of 0: two
  // changing elements per pixel, more than a row of 8 columns has room for.
  const std::string data = Bits(Join({kHorizontal, kWhite1, kBlack0}, 8));
  EXPECT_EQ(Decode(data, {.k = -1, .columns = 8, .rows = 1, .endOfBlock = false}), "\xFF");
}

TEST(CCITTDecodeTest, DataThatNeverEndsAFillEndsWithTheData) {
  // Zero bits read as fill before an end-of-line; past the end they must not
  // be taken for more zeros.
  for (int32_t k : {-1, 0, 1}) {
    // The case runs once for each K path, G4, one-dimensional and mixed, and each must give no
    // output.
    EXPECT_EQ(Decode(std::string(64, '\0'), {.k = k, .endOfLine = true, .columns = 16}), "") << "K " << k;
  }
}

TEST(CCITTDecodeTest, LookCharAnswersTheByteGetCharThenTakes) {
  // The decoder is built with K 0, 10 columns, 1 row, and EndOfBlock and BlackIs1 off, so the row
  // decodes to E0 00. GetLength answers 0 for this stream.
  TovCCITTStream stream(MemorySource(Bits(Join({kWhite3, kBlack7}))), 0, false, false, 10, 1, false, false);
  stream.Reset();
  EXPECT_EQ(stream.LookChar(), 0xE0);
  EXPECT_EQ(stream.LookChar(), 0xE0);
  EXPECT_EQ(stream.GetChar(), 0xE0);
  EXPECT_EQ(stream.GetChar(), 0x00);
  EXPECT_EQ(stream.LookChar(), -1);
  EXPECT_EQ(stream.GetKind(), TovStreamKind::CCITTFax);
  EXPECT_EQ(stream.GetLength(), 0);
}

TEST(CCITTDecodeTest, ResetStartsTheImageAgain) {
  // With Rows 0 and EndOfBlock on, decoding runs until the data runs out, giving two rows. A
  // second full read must yield the same bytes.
  TovCCITTStream stream(MemorySource(Bits(Join({kWhite3, kBlack7}, 2))), 0, false, false, 10, 0, true, false);
  const std::string first = ReadAll(stream);
  EXPECT_EQ(first, std::string("\xE0\x00\xE0\x00", 4));
  EXPECT_EQ(ReadAll(stream), first);
}

TEST(CCITTDecodeTest, ColumnsBeyondTheImageSideLimitAreRefused) {
  // The column limit is checked while the decoder is built, before any source is read, so a null
  // source is enough. One column past kMaxImageSide is refused, and the limit itself is accepted.
  EXPECT_THROW(TovCCITTDecode(nullptr, 0, false, false, limits::kMaxImageSide + 1, 0, true, false),
               StreamExceptions::ExOutofMemory);
  EXPECT_NO_THROW(TovCCITTDecode(nullptr, 0, false, false, limits::kMaxImageSide, 0, true, false));
  // Columns below 1 become 1: one pixel, one byte per row.
  EXPECT_EQ(Decode(Bits(Join({kWhite1, kBlack0}, 1)), {.columns = 0, .rows = 1, .endOfBlock = false}), "\x80");
}

TEST(CCITTDecodeTest, MissingSourceIsAnInvalidStream) {
  // Construction with a null source succeeds, and Reset raises the error.
  TovCCITTDecode decoder(nullptr, 0, false, false, 8, 0, true, false);
  EXPECT_THROW(decoder.Reset(), StreamExceptions::ExInvalidStream);
}

}  // namespace
}  // namespace orv
