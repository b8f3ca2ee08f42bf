/*
 * Fills a 64-bit buffer a byte at a time from the stream reader, peeks fixed-width windows to look
 * up fax mode and run codes, and consumes only the matched code word's length. bytesTaken_ counts
 * bytes pulled since Reset, which SkipTo uses to reach the end of MMR data of known length.
 */
#include "PdxJBIG2MMR.h"

namespace orv::pdx {
namespace {
constexpr int kEolZeros = 11;  // 000000000001
constexpr int kEolBits = 12;
}  // namespace

TMMRDecoder::TMMRDecoder(TStreamReader& reader) : reader_(reader) {}

void TMMRDecoder::Reset() {
  buffer_ = 0;
  bufferBits_ = 0;
  bytesTaken_ = 0;
}

void TMMRDecoder::Fill(int bits) {
  while (bufferBits_ < bits) {
    buffer_ = buffer_ << 8 | reader_.ReadByte();
    bufferBits_ += 8;
    ++bytesTaken_;
  }
}

uint32_t TMMRDecoder::Peek(int bits) {
  Fill(bits);
  return static_cast<uint32_t>(buffer_ >> (bufferBits_ - bits)) & ((1u << bits) - 1);
}

TFaxMode TMMRDecoder::GetModeCode() {
  const TFaxModeCode code = FaxModeCode(Peek(kFaxModeLookupBits));
  if (code.mode != TFaxMode::Extension && code.mode != TFaxMode::EndOfBlock) Consume(code.length);
  return code.mode;
}

int TMMRDecoder::GetRunCode(TFaxColour colour) {
  const uint32_t window = Peek(kFaxRunLookupBits);
  // The end-of-line check comes before the table lookup.
  if (LeadingZeros(window, kFaxRunLookupBits) >= kEolZeros) {
    Consume(kEolBits);
    return kEndOfLine;
  }
  const TFaxRunCode code = FaxRunTable(colour)[window];
  if (code.length == 0) {
    Consume(1);
    return 1;
  }
  Consume(code.length);
  return code.run;
}

void TMMRDecoder::SkipTo(int64_t byteCount) {
  // Bytes already pulled into the buffer count as taken, so an end that falls inside them moves
  // nothing.
  if (bytesTaken_ >= byteCount) return;
  reader_.Seek(byteCount - bytesTaken_);
  bytesTaken_ = byteCount;
}

}  // namespace orv::pdx
