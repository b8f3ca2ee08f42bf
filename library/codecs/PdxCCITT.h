#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "PdxFaxCodes.h"

namespace orv::pdx {

// Encoded bytes in, packed one-bit rows out (the leftmost pixel in the most
// significant bit, 1 for a black pixel).
using TCCITTByteArray = std::string;
using TCCITTIntegerArray = std::vector<int32_t>;

// The fax decoder's errors; the image decoder catches them.
class EInvalidOperation : public orv::TException {
 public:
  using TException::TException;
};

// Which bit of an encoded byte comes first.
enum class TFillOrder : int32_t { MostSignificantFirst = 1, LeastSignificantFirst = 2 };

// The coding of the rows, by the sign of /K: 0, above 0, below 0.
enum class TFaxCoding : uint8_t { Group3OneD, Group3TwoD, Group4 };
constexpr TFaxCoding FaxCoding(int32_t k) {
  return k < 0 ? TFaxCoding::Group4 : k == 0 ? TFaxCoding::Group3OneD : TFaxCoding::Group3TwoD;
}

// Decodes one fax-coded image into a buffer the caller owns and zero-fills:
// height rows of (width + 7) / 8 bytes. One decoder serves one image.
class TPdxCCITTDecoder {
 public:
  TPdxCCITTDecoder(int32_t width, int32_t height, TFillOrder fillOrder, bool byteAlign);

  // K = 0. Any error ends the decoding quietly; the rows so far stay.
  void DecodeG3OneD(TCCITTByteArray& output, const TCCITTByteArray& data);
  // K > 0. Errors raise EInvalidOperation; the rows so far stay.
  void DecodeG3TwoD(TCCITTByteArray& output, const TCCITTByteArray& data);
  // K < 0. False, with the output cleared to 0, when the data is in error.
  bool DecodeG4(TCCITTByteArray& output, const TCCITTByteArray& data);

  // The rows a band at a time, so that a large image is never held whole:
  // Begin once (data must outlive the decoding), then each DecodeRows fills
  // the next whole rows of band, which the caller zero-fills, and gives how
  // many; 0 once the image has ended. A code error in any coding raises
  // EInvalidOperation; the rows before it stay.
  void Begin(std::string_view data, TFaxCoding coding);
  int32_t DecodeRows(std::span<uint8_t> band);
  // Bytes of the data read so far, a byte begun counting whole.
  int64_t BytesRead() const;

 private:
  // Changing elements of one row, allocated once: a row of w pixels has at
  // most w + 1 changes and its end element.
  struct TChangeList {
    TCCITTIntegerArray items;
    int32_t count = 0;
  };
  enum class TRunContext { OneDimensional, Horizontal };
  enum class TTwoDCoding { Group3, Group4 };
  class TTwoDRowSource;
  static constexpr int64_t kEndOfLine = -1;

  // A whole image decoded as one band.
  void DecodeWhole(TCCITTByteArray& output, const TCCITTByteArray& data, TFaxCoding coding);
  void DecodeRow(uint8_t* row);

  // Bit reading in fill order; bits past the end read as 0.
  uint8_t DataByte(int64_t index) const;
  uint32_t Peek(int bits) const;
  void Skip(int bits);
  uint32_t Read(int bits);
  int64_t BitsLeft() const;
  void AlignToByte();
  void SkipOptionalEol();
  void ReadEol();
  int ReadZerosThroughOne();

  int64_t ReadRun(TFaxColour colour, TRunContext context);
  int ReadRunCode(TFaxColour colour, TRunContext context);

  // False, ending the image, once the row holds all the changes it can.
  bool Append(int64_t element);
  void SetBlack(uint8_t* row, int64_t from, int64_t to) const;
  void DecodeOneDRow(uint8_t* row);
  void DecodeTwoDRow(uint8_t* row, TTwoDCoding coding);
  void DecodeUncompressed(uint8_t* row, int64_t& a0, TFaxColour& colour);

  int64_t bitPosition_ = 0;
  int64_t bytePosition_ = 0;
  std::string_view data_;
  int32_t width_;
  int32_t height_;
  bool byteAlign_;
  TFillOrder fillOrder_;
  TFaxCoding coding_ = TFaxCoding::Group4;
  int32_t rowsDone_ = 0;
  TChangeList reference_;
  TChangeList current_;
  // The last row ended at an EOL whose first four bits a black lookup took.
  bool eolTailPending_ = false;
  // The data ran out where the coding needs more, or a row outgrew its list:
  // the rows so far are the image.
  bool ended_ = false;
};

}  // namespace orv::pdx
