/*
 * Unit tests for the CCITT decoder. Streams are built from bit strings, packed into bytes and
 * decoded whole and in bands, then compared with expected rows and results. Group 3 2D errors must
 * surface as EInvalidOperation with exact messages, while Group 4 failures return false and clear
 * the output. The fuzz target is compiled in under another name so stored fuzz inputs can be
 * replayed.
 */
#include "PdxCCITT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FaxBits.h"
#include "FuzzReplay.h"

// Renames the fuzz entry point so it links into this test binary as PdxCCITTFuzzOne.
#define LLVMFuzzerTestOneInput PdxCCITTFuzzOne
#include "../../fuzz/PdxCCITT_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

using orvtest::PackBits;

// Code words used below (white / black terminating codes by run length).
constexpr const char* kEol = "000000000001 ";
constexpr const char* kW0 = "00110101 ";
constexpr const char* kW3 = "1000 ";
constexpr const char* kW8 = "10011 ";
constexpr const char* kB1 = "010 ";
constexpr const char* kB2 = "11 ";
constexpr const char* kB4 = "011 ";
constexpr const char* kHorizontal = "001 ";
constexpr const char* kV0 = "1 ";
constexpr const char* kVL3 = "0000010 ";

enum class TCoding { G3OneD, G3TwoD, G4 };

struct TDecoded {
  std::string rows;
  bool result = true;
};

// Output starts all zero, which is white. result stays true for Group 3 codings, since only
// DecodeG4 returns one here.
TDecoded Decode(TCoding coding, const std::string& data, int32_t width, int32_t height,
                TFillOrder fillOrder = TFillOrder::MostSignificantFirst, bool byteAlign = false) {
  TDecoded decoded{std::string(static_cast<size_t>(height) * ((width + 7) / 8), '\0')};
  TPdxCCITTDecoder decoder(width, height, fillOrder, byteAlign);
  if (coding == TCoding::G3OneD) decoder.DecodeG3OneD(decoded.rows, data);
  if (coding == TCoding::G3TwoD) decoder.DecodeG3TwoD(decoded.rows, data);
  if (coding == TCoding::G4) decoded.result = decoder.DecodeG4(decoded.rows, data);
  return decoded;
}

// The rows decoded bandRows at a time into one buffer; a code error keeps
// the rows before it.
std::string DecodeInBands(TCoding coding, const std::string& data, int32_t width, int32_t height, bool byteAlign,
                          int32_t bandRows) {
  // Begin selects the coding once. Each DecodeRows call fills at most one band and returns the
  // rows done. Example: width 8, height 3 and 2-row bands give bands of 2 bytes then 1.
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  std::string rows(static_cast<size_t>(height) * rowBytes, '\0');
  TPdxCCITTDecoder decoder(width, height, TFillOrder::MostSignificantFirst, byteAlign);
  decoder.Begin(data, coding == TCoding::G4       ? TFaxCoding::Group4
                      : coding == TCoding::G3TwoD ? TFaxCoding::Group3TwoD
                                                  : TFaxCoding::Group3OneD);
  try {
    for (size_t at = 0; at < rows.size();) {
      const size_t band = std::min(rows.size() - at, rowBytes * static_cast<size_t>(bandRows));
      const int32_t done = decoder.DecodeRows({reinterpret_cast<uint8_t*>(rows.data()) + at, band});
      // No rows decoded means no progress, so the loop stops instead of spinning.
      if (done == 0) break;
      at += rowBytes * static_cast<size_t>(done);
    }
  } catch (const EInvalidOperation&) {
  }
  return rows;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct TRowCase {
  TCoding coding;
  std::string bits;
  int32_t width, height;
  bool byteAlign;
  std::string rows;
  bool result;
  const char* why;
};

TEST(PdxCCITT, StreamsDecodeToTheirRows) {
  // Horizontal mode codes 3 white then 2 black, and V0 closes the row at its end: bits 3 and 4
  // set, 0x18.
  const std::string row0 = std::string(kHorizontal) + kW3 + kB2 + kV0;  // 00011000
  const std::vector<TRowCase> cases = {
      {TCoding::G4, Repeat(kV0, 3), 8, 3, false, Bytes({0, 0, 0}), true, "all white: one V0 a row"},
      {TCoding::G4, row0, 8, 4, false, Bytes({0x18, 0, 0, 0}), true, "data ending early: white rows follow"},
      {TCoding::G4, row0 + Repeat(kEol, 2), 8, 3, false, Bytes({0x18, 0, 0}), true,
       "an end of block leaves the rest white"},
      {TCoding::G4, row0 + "000000 " + Repeat(kV0, 3), 8, 2, true, Bytes({0x18, 0x18}), true,
       "byte-aligned rows: the next row starts at a byte boundary"},
      {TCoding::G4, "0000001 000", 8, 2, false, Bytes({0, 0}), false,
       "an extension code not followed by 111 fails and clears"},
      {TCoding::G4, "0000001 111 " "1 01 000001 0000001 0 " + Repeat(kV0, 5), 8, 2, false, Bytes({0xA0, 0xA0}),
       true, "uncompressed mode: black, white, black, five whites, exit to white; its changes are the next reference"},
      {TCoding::G4, std::string(kHorizontal) + kW0 + kB1 + kV0 + kV0, 1, 2, false, Bytes({0x80, 0x80}), true,
       "a one-pixel black row holds width + 2 elements without stopping the image"},
      {TCoding::G4, std::string(kHorizontal) + kW0 + kB4 + kVL3 + kVL3 + kV0, 4, 2, false, Bytes({0xF0, 0x80}), true,
       "a1 = b1 - 3 left of the row is clamped to its start"},
      {TCoding::G4, "0000001 111 000", 8, 2, false, Bytes({0, 0}), true,
       "data ending inside uncompressed mode ends the image"},
      {TCoding::G3OneD, std::string(kW3) + kB2 + kW3 + kW8, 8, 2, false, Bytes({0x18, 0}), true, "rows without EOLs"},
      {TCoding::G3OneD, std::string(kEol) + kW3 + kB2 + kW3 + kEol + kW8, 8, 2, false, Bytes({0x18, 0}), true,
       "the same rows with EOLs"},
      {TCoding::G3OneD, std::string(kW3) + "000100 " + kW8, 8, 2, false, Bytes({0x1F, 0}), true,
       "a run past the width is cut; the next row is untouched"},
      {TCoding::G3OneD, std::string(kW3) + kB2 + kW3 + kW3 + kB2 + "0000000011 " + kW8, 8, 3, false,
       Bytes({0x18, 0x18, 0}), true, "an invalid white code keeps what was written before it, quietly"},
      {TCoding::G3OneD, std::string(kW3) + "000000000001 " + kW3 + kB2 + kW3, 8, 2, false, Bytes({0, 0x18}), true,
       "an EOL inside a black run ends the row; the next row follows the EOL"},
      {TCoding::G3OneD, std::string(kW3) + kB2 + kW3 + "00 " + kW8, 8, 2, true, Bytes({0x18, 0}), true,
       "byte-aligned one-dimensional rows"},
      {TCoding::G3OneD, std::string(kW0) + kB1 + kW0 + kB1, 1, 2, false, Bytes({0x80, 0x80}), true,
       "one black pixel: white 0, black 1 fills the list to width + 2"},
      {TCoding::G3OneD, Repeat(std::string(kW0) + "0000110111 ", 40), 4, 2, false, Bytes({0, 0}), true,
       "endless zero-length runs overflow the list: the image stops"},
      {TCoding::G3OneD, "0000 0000 0000 0000", 8, 3, false, Bytes({0, 0, 0}), true,
       "zeros to the end of the data end the optional-EOL skip"},
      {TCoding::G3TwoD, std::string(kEol) + "1 " + kW3 + kB2 + kW3 + kEol + "0 " + kV0 + kV0 + kV0, 8, 2, false,
       Bytes({0x18, 0x18}), true, "a 2D row against the 1D row above"},
      {TCoding::G3TwoD, std::string("0000 ") + kEol + "1 " + kW3 + kB2 + kW3 + "00000 " + kEol + "0 " + kV0 + kV0 + kV0,
       8, 2, false, Bytes({0x18, 0x18}), true, "EOLs padded to end on byte boundaries"},
  };
  for (const TRowCase& c : cases) {
    const TDecoded decoded = Decode(c.coding, PackBits(c.bits), c.width, c.height, TFillOrder::MostSignificantFirst,
                                    c.byteAlign);
    EXPECT_EQ(decoded.rows, c.rows) << c.why;
    EXPECT_EQ(decoded.result, c.result) << c.why;
    // A large image is decoded a band at a time: the same rows, however
    // the bands fall (a failed Group 4 decode keeps its rows here).
    for (const int32_t bandRows : {1, 2}) {
      // Only cases expected to succeed are replayed in bands.
      if (!c.result) continue;
      EXPECT_EQ(DecodeInBands(c.coding, PackBits(c.bits), c.width, c.height, c.byteAlign, bandRows), c.rows)
          << c.why << ", " << bandRows << " rows a band";
    }
  }
}

TEST(PdxCCITT, FillOrderTwoReadsBitReversedBytes) {
  // The first row is 0x18. The next V0s copy each change of the row above, so the second row
  // matches it.
  const std::string data = PackBits(std::string(kHorizontal) + kW3 + kB2 + kV0 + kV0 + kV0 + kV0);
  const TDecoded plain = Decode(TCoding::G4, data, 8, 2);
  const TDecoded reversed = Decode(TCoding::G4, orvtest::ReverseBitOrder(data), 8, 2,
                                   TFillOrder::LeastSignificantFirst);
  EXPECT_EQ(plain.rows, Bytes({0x18, 0x18}));
  EXPECT_EQ(reversed.rows, plain.rows);
}

TEST(PdxCCITT, ExtendedMakeUpCodesServeBothColours) {
  constexpr int kWidth = 2000;
  // Width 2000 gives 250 bytes a row and 750 in all. The third row is 1792 white pixels (224
  // bytes) and then 208 black ones (26 bytes).
  const std::string allWhite = "00000001000 010111 101010 ";                    // 1792 + 192 + 16
  const std::string allBlack = std::string(kW0) + "000000010010 0000010111 ";  // 1984 + 16
  const std::string mixed = "00000001000 " + std::string(kW0) + "000011001001 0000010111 ";  // 1792 white, 208 black
  const std::string rows = Decode(TCoding::G3OneD, PackBits(allWhite + allBlack + mixed), kWidth, 3).rows;
  ASSERT_EQ(rows.size(), 750u);
  EXPECT_EQ(rows.substr(0, 250), std::string(250, '\0'));
  EXPECT_EQ(rows.substr(250, 250), std::string(250, '\xFF'));
  EXPECT_EQ(rows.substr(500, 224), std::string(224, '\0'));
  EXPECT_EQ(rows.substr(724, 26), std::string(26, '\xFF'));
}

struct TErrorCase {
  std::string bits;
  TFillOrder fillOrder;
  const char* message;
};

TEST(PdxCCITT, GroupThreeTwoDimensionalErrorsCarryTheirMessages) {
  // A valid 1D first row: EOL, tag bit 1, then a white run of 8 filling the row. Each case then
  // breaks the second row or the stream.
  const std::string first = std::string(kEol) + "1 " + kW8;
  const std::vector<TErrorCase> cases = {
      {first + kEol + "0 " + kHorizontal + kEol, TFillOrder::MostSignificantFirst,
       "EOL code word encountered in White run."},
      {first + kEol + "0 " + kHorizontal + kW3 + kEol, TFillOrder::MostSignificantFirst,
       "EOL code word encountered in Black run."},
      {first + kEol + "0 0000001", TFillOrder::MostSignificantFirst,
       "Invalid code encountered while decoding 2D group 3 compressed data."},
      {first + kEol + "0 0000000 1", TFillOrder::MostSignificantFirst,
       "Invalid code encountered while decoding 2D group 3 compressed data."},
      {std::string(kEol) + "1 0000000011", TFillOrder::MostSignificantFirst, "Invalid code encountered."},
      {std::string(kEol) + "0 " + kV0, TFillOrder::MostSignificantFirst, "First scanline must be 1D encoded."},
      {kW8, TFillOrder::MostSignificantFirst, "EOL not found"},
      {first + "0000 0000 1111 1111", TFillOrder::MostSignificantFirst, "EOL not found"},
      {first, static_cast<TFillOrder>(3), "tag must be either 1 or 2."},
  };
  for (const TErrorCase& c : cases) {
    std::string rows(2, '\0');
    TPdxCCITTDecoder decoder(8, 2, c.fillOrder, false);
    try {
      decoder.DecodeG3TwoD(rows, PackBits(c.bits));
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EInvalidOperation& e) {
      EXPECT_EQ(e.Message(), c.message) << c.bits;
    }
  }
}

TEST(PdxCCITT, OtherCodingsKeepTheirErrorsInside) {
  const std::string horizontalEol = PackBits(std::string(kHorizontal) + kEol);
  std::string rows(2, '\x55');
  TPdxCCITTDecoder g4(8, 2, TFillOrder::MostSignificantFirst, false);
  // The buffer starts at 0x55 so that clearing it shows in the result.
  EXPECT_FALSE(g4.DecodeG4(rows, horizontalEol));
  EXPECT_EQ(rows, std::string(2, '\0')) << "a failed Group 4 decode clears the whole output";

  std::string oneD(2, '\0');
  // With the invalid fill order 0, Group 3 1D decoding throws nothing, while Group 4 reports
  // failure through its result.
  TPdxCCITTDecoder bad(8, 2, static_cast<TFillOrder>(0), false);
  EXPECT_NO_THROW(bad.DecodeG3OneD(oneD, PackBits(kW8)));
  EXPECT_FALSE(bad.DecodeG4(oneD, PackBits(kV0)));
}

TEST(PdxCCITT, NeverWritesPastTheCallersBuffer) {
  std::string rows(2, '\0');  // two rows of a claimed hundred
  TPdxCCITTDecoder decoder(8, 100, TFillOrder::MostSignificantFirst, false);
  // Each coded row is white 0 then a black run filling the 8-pixel row. With a height of 100 and a
  // 2-row buffer, decoding stops at the buffer's end and still succeeds.
  EXPECT_TRUE(decoder.DecodeG4(rows, PackBits(Repeat(std::string(kHorizontal) + kW0 + "000101 ", 100))));
  EXPECT_EQ(rows, Bytes({0xFF, 0xFF}));

  TPdxCCITTDecoder tooWide(1 << 20, 1, TFillOrder::MostSignificantFirst, false);
  std::string wide(1 << 17, '\0');
  // A width of 1 << 20 is refused even with a buffer large enough for one row.
  EXPECT_FALSE(tooWide.DecodeG4(wide, PackBits(kV0))) << "widths past the image side limit are refused";
}

TEST(PdxCCITT, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // Requires at least four stored inputs to be found and replayed.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxCCITT", PdxCCITTFuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
