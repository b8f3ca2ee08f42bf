#include "PdxCCITT.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "Limits.h"
#include "PdxFaxTwoDRow.h"

namespace orv::pdx {
namespace {

constexpr const char* kInvalidCode = "Invalid code encountered.";
constexpr const char* kInvalidGroup3 = "Invalid code encountered while decoding 2D group 3 compressed data.";
constexpr const char* kInvalidGroup4 = "Invalid code encountered while decoding 2D group 4 compressed data.";
constexpr uint32_t kEolCode = 1;         // 000000000001
constexpr int kEolBits = 12;
constexpr uint32_t kShortEolCode = 1;    // 00000001, an EOL whose first four zeros a black run took
constexpr int kShortEolBits = 8;
constexpr uint32_t kUncompressedEntry = 7;  // 111 after the extension code
constexpr int kWhiteEolZeros = 10;
constexpr int kBlackEolZeros = 11;
constexpr int kNoCodeZeros = 8;          // 8 or more leading zeros (short of an EOL) are no code word
constexpr int kBlackPrefixBits = 4;      // what a black non-code and a black EOL leave read
constexpr int kUncompressedExitZeros = 6;
constexpr int kUncompressedMaxZeros = 10;

constexpr std::array<uint8_t, 256> MakeReversal() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    uint8_t reversed = 0;
    for (int bit = 0; bit < 8; ++bit)
      if (i >> bit & 1) reversed |= static_cast<uint8_t>(0x80 >> bit);
    table[i] = reversed;
  }
  return table;
}
constexpr std::array<uint8_t, 256> kReversed = MakeReversal();

bool WidthSupported(int32_t width) { return width >= 1 && width <= limits::kMaxImageSide; }

int64_t RowBytes(int32_t width) { return (static_cast<int64_t>(width) + 7) / 8; }

}  // namespace

TPdxCCITTDecoder::TPdxCCITTDecoder(int32_t width, int32_t height, TFillOrder fillOrder, bool byteAlign)
    : width_(width), height_(height), byteAlign_(byteAlign), fillOrder_(fillOrder) {
  // A row of w pixels may hold w + 1 changes (one before its first pixel)
  // and its end element.
  const size_t capacity = WidthSupported(width) ? static_cast<size_t>(width) + 2 : 0;
  reference_.items.assign(capacity, 0);
  current_.items.assign(capacity, 0);
}

void TPdxCCITTDecoder::Begin(std::string_view data, TFaxCoding coding) {
  data_ = data;
  coding_ = coding;
  rowsDone_ = 0;
  bitPosition_ = 0;
  bytePosition_ = 0;
  reference_.count = 0;
  current_.count = 0;
  eolTailPending_ = false;
  ended_ = !WidthSupported(width_);
  if (coding != TFaxCoding::Group4 || ended_) return;
  // The first row's reference is an imaginary white row; the exchange at
  // the start of each row makes this list the reference.
  current_.items[0] = width_;
  current_.items[1] = width_;
  current_.count = 2;
}

int32_t TPdxCCITTDecoder::DecodeRows(std::span<uint8_t> band) {
  if (ended_ || height_ <= 0) return 0;
  // Never past the band, whatever the height says.
  const int64_t rows = std::min<int64_t>(height_ - rowsDone_, static_cast<int64_t>(band.size()) / RowBytes(width_));
  int32_t done = 0;
  for (; done < rows && !ended_; ++done, ++rowsDone_) DecodeRow(band.data() + done * RowBytes(width_));
  return done;
}

void TPdxCCITTDecoder::DecodeRow(uint8_t* row) {
  switch (coding_) {
    case TFaxCoding::Group3OneD:
      SkipOptionalEol();
      if (!ended_) DecodeOneDRow(row);
      return;
    case TFaxCoding::Group3TwoD: {
      ReadEol();
      const bool oneDimensional = Read(1) == 1;
      if (rowsDone_ == 0 && !oneDimensional) throw EInvalidOperation("First scanline must be 1D encoded.");
      if (oneDimensional) DecodeOneDRow(row);
      else DecodeTwoDRow(row, TTwoDCoding::Group3);
      return;
    }
    case TFaxCoding::Group4: DecodeTwoDRow(row, TTwoDCoding::Group4); return;
  }
}

int64_t TPdxCCITTDecoder::BytesRead() const {
  return std::min<int64_t>(bytePosition_ + (bitPosition_ != 0 ? 1 : 0), static_cast<int64_t>(data_.size()));
}

void TPdxCCITTDecoder::DecodeWhole(TCCITTByteArray& output, const TCCITTByteArray& data, TFaxCoding coding) {
  Begin(data, coding);
  DecodeRows({reinterpret_cast<uint8_t*>(output.data()), output.size()});
}

uint8_t TPdxCCITTDecoder::DataByte(int64_t index) const {
  if (index >= static_cast<int64_t>(data_.size())) return 0;
  const auto byte = static_cast<uint8_t>(data_[static_cast<size_t>(index)]);
  return fillOrder_ == TFillOrder::LeastSignificantFirst ? kReversed[byte] : byte;
}

uint32_t TPdxCCITTDecoder::Peek(int bits) const {
  if (fillOrder_ != TFillOrder::MostSignificantFirst && fillOrder_ != TFillOrder::LeastSignificantFirst)
    throw EInvalidOperation("tag must be either 1 or 2.");
  const uint32_t window = static_cast<uint32_t>(DataByte(bytePosition_)) << 16 |
                          static_cast<uint32_t>(DataByte(bytePosition_ + 1)) << 8 | DataByte(bytePosition_ + 2);
  return window >> (24 - bitPosition_ - bits) & ((1u << bits) - 1);
}

void TPdxCCITTDecoder::Skip(int bits) {
  const int64_t total = bitPosition_ + bits;
  bytePosition_ += total / 8;
  bitPosition_ = total % 8;
}

uint32_t TPdxCCITTDecoder::Read(int bits) {
  const uint32_t value = Peek(bits);
  Skip(bits);
  return value;
}

int64_t TPdxCCITTDecoder::BitsLeft() const {
  return static_cast<int64_t>(data_.size()) * 8 - (bytePosition_ * 8 + bitPosition_);
}

void TPdxCCITTDecoder::AlignToByte() {
  if (byteAlign_ && bitPosition_ != 0) {
    ++bytePosition_;
    bitPosition_ = 0;
  }
}

void TPdxCCITTDecoder::SkipOptionalEol() {
  const uint32_t next = Peek(kShortEolBits);
  // 00000001 is what a black run left of an EOL; anywhere else it begins an
  // extended make-up code of a white run of 1792 pixels or more.
  if (next == kShortEolCode && std::exchange(eolTailPending_, false)) {
    Skip(kShortEolBits);
    return;
  }
  if (next != 0) return;
  Skip(kShortEolBits);
  ReadZerosThroughOne();
}

// Zero bits up to and including the next 1 bit; the image ends when the data
// ends first.
int TPdxCCITTDecoder::ReadZerosThroughOne() {
  int zeros = 0;
  for (;;) {
    if (BitsLeft() <= 0) {
      ended_ = true;
      return zeros;
    }
    if (Read(1) == 1) return zeros;
    if (zeros <= kUncompressedMaxZeros) ++zeros;
  }
}

void TPdxCCITTDecoder::ReadEol() {
  // An EOL and its tag bit: whatever precedes them is fill.
  while (BitsLeft() >= kEolBits + 1) {
    if (Peek(kEolBits) == kEolCode) {
      Skip(kEolBits);
      return;
    }
    Skip(1);
  }
  throw EInvalidOperation("EOL not found");
}

// One code word of a run: its length, or kEndOfLine where a one-dimensional
// row meets an EOL (left unread but for the four bits a black lookup took).
int TPdxCCITTDecoder::ReadRunCode(TFaxColour colour, TRunContext context) {
  const bool white = colour == TFaxColour::White;
  const uint32_t window = Peek(kFaxRunLookupBits);
  const int zeros = LeadingZeros(window, kFaxRunLookupBits);
  if (zeros >= (white ? kWhiteEolZeros : kBlackEolZeros)) {
    if (context == TRunContext::Horizontal)
      throw EInvalidOperation(white ? "EOL code word encountered in White run."
                                    : "EOL code word encountered in Black run.");
    if (!white) {
      Skip(kBlackPrefixBits);
      eolTailPending_ = true;
    }
    return kEndOfLine;
  }
  if (zeros >= kNoCodeZeros) {
    if (white) throw EInvalidOperation(kInvalidCode);
    Skip(kBlackPrefixBits);
    return 0;
  }
  const TFaxRunCode code = FaxRunTable(colour)[window];
  if (code.length == 0) throw EInvalidOperation(kInvalidCode);
  Skip(code.length);
  return code.run;
}

int64_t TPdxCCITTDecoder::ReadRun(TFaxColour colour, TRunContext context) {
  int64_t run = 0;
  for (;;) {
    const int code = ReadRunCode(colour, context);
    if (code == kEndOfLine) return kEndOfLine;
    // Make-up codes without end cannot push a run past the row.
    run = std::min<int64_t>(run + code, width_);
    if (!IsMakeUp(code)) return run;
  }
}

bool TPdxCCITTDecoder::Append(int64_t element) {
  if (current_.count >= static_cast<int32_t>(current_.items.size())) {
    ended_ = true;
    return false;
  }
  current_.items[static_cast<size_t>(current_.count++)] = static_cast<int32_t>(element);
  return true;
}

void TPdxCCITTDecoder::SetBlack(uint8_t* row, int64_t from, int64_t to) const {
  from = std::max<int64_t>(from, 0);
  to = std::min<int64_t>(to, width_);
  for (int64_t x = from; x < to; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

void TPdxCCITTDecoder::DecodeOneDRow(uint8_t* row) {
  current_.count = 0;
  int64_t a0 = 0;
  TFaxColour colour = TFaxColour::White;
  for (;;) {
    const int64_t run = ReadRun(colour, TRunContext::OneDimensional);
    if (run == kEndOfLine) return;
    const int64_t end = std::min<int64_t>(a0 + run, width_);
    if (colour == TFaxColour::Black) SetBlack(row, a0, end);
    a0 = end;
    if (!Append(a0)) return;
    if (a0 >= width_) break;
    colour = Other(colour);
  }
  AlignToByte();
  Append(a0);
}

void TPdxCCITTDecoder::DecodeUncompressed(uint8_t* row, int64_t& a0, TFaxColour& colour) {
  int64_t x = std::max<int64_t>(a0, 0);
  // Both false once the image ended.
  const auto changeTo = [&](TFaxColour pixel) {
    if (pixel == colour) return true;
    if (!Append(std::min<int64_t>(x, width_))) return false;
    colour = pixel;
    return true;
  };
  const auto write = [&](TFaxColour pixel, int64_t count) {
    if (count == 0) return true;
    if (!changeTo(pixel)) return false;
    if (pixel == TFaxColour::Black) SetBlack(row, x, x + count);
    x += count;
    return true;
  };
  for (;;) {
    const int zeros = ReadZerosThroughOne();
    if (ended_) return;
    if (zeros > kUncompressedMaxZeros) throw EInvalidOperation(kInvalidGroup4);
    if (zeros >= kUncompressedExitZeros) {
      if (!write(TFaxColour::White, zeros - kUncompressedExitZeros)) return;
      if (!changeTo(Read(1) == 1 ? TFaxColour::Black : TFaxColour::White)) return;
      a0 = x;
      return;
    }
    // 1 to 4 zeros: that many white pixels, then the 1 is a black pixel;
    // five zeros: five white pixels.
    if (!write(TFaxColour::White, zeros)) return;
    if (zeros < kUncompressedExitZeros - 1 && !write(TFaxColour::Black, 1)) return;
  }
}

// The fax decoder's side of a two-dimensional row: a code it does not take
// raises EInvalidOperation, data that runs out or a row that outgrows its
// list ends the row and the image, and black is set as it is decoded.
class TPdxCCITTDecoder::TTwoDRowSource final : public TFaxTwoDRowSource {
 public:
  TTwoDRowSource(TPdxCCITTDecoder& decoder, uint8_t* row, TTwoDCoding coding)
      : decoder_(decoder), row_(row), coding_(coding) {}

  TFaxMode ReadMode() override {
    const TFaxModeCode code = FaxModeCode(decoder_.Peek(kFaxModeLookupBits));
    if (code.mode != TFaxMode::Extension && code.mode != TFaxMode::EndOfBlock) decoder_.Skip(code.length);
    return code.mode;
  }

  std::optional<int64_t> ReadRun(TFaxColour colour) override {
    return decoder_.ReadRun(colour, TRunContext::Horizontal);
  }

  bool OtherMode(TFaxMode mode, int64_t& a0, TFaxColour& colour) override {
    if (coding_ == TTwoDCoding::Group3) throw EInvalidOperation(kInvalidGroup3);
    if (mode == TFaxMode::EndOfBlock) {
      a0 = decoder_.width_;  // end of the block, or padding: the rest stays white
      return true;
    }
    decoder_.Skip(kFaxModeLookupBits);  // the extension code
    if (decoder_.Read(3) != kUncompressedEntry) throw EInvalidOperation(kInvalidGroup4);
    decoder_.DecodeUncompressed(row_, a0, colour);
    return !decoder_.ended_;
  }

  bool Append(int64_t element) override { return decoder_.Append(element); }

  void PaintBlack(int64_t from, int64_t to) override { decoder_.SetBlack(row_, from, to); }

 private:
  TPdxCCITTDecoder& decoder_;
  uint8_t* row_;
  TTwoDCoding coding_;
};

void TPdxCCITTDecoder::DecodeTwoDRow(uint8_t* row, TTwoDCoding coding) {
  std::swap(reference_, current_);
  current_.count = 0;
  TTwoDRowSource source(*this, row, coding);
  DecodeFaxTwoDRow({reference_.items.data(), static_cast<size_t>(reference_.count)}, width_, source);
  if (ended_) return;
  if (coding == TTwoDCoding::Group4) AlignToByte();
  Append(width_);
}

void TPdxCCITTDecoder::DecodeG3OneD(TCCITTByteArray& output, const TCCITTByteArray& data) {
  try {
    DecodeWhole(output, data, TFaxCoding::Group3OneD);
  } catch (const EInvalidOperation&) {
  }
}

void TPdxCCITTDecoder::DecodeG3TwoD(TCCITTByteArray& output, const TCCITTByteArray& data) {
  DecodeWhole(output, data, TFaxCoding::Group3TwoD);
}

bool TPdxCCITTDecoder::DecodeG4(TCCITTByteArray& output, const TCCITTByteArray& data) {
  try {
    DecodeWhole(output, data, TFaxCoding::Group4);
    if (WidthSupported(width_)) return true;
  } catch (const EInvalidOperation&) {
  }
  std::fill(output.begin(), output.end(), '\0');
  return false;
}

}  // namespace orv::pdx
