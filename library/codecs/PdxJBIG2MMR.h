#pragma once

#include <cstdint>

#include "PdxFaxCodes.h"
#include "PdxJBIG2Reader.h"

namespace orv::pdx {

// Code words of MMR-coded bitmaps, taken from the stream reader a whole byte
// at a time into a bit buffer.
class TMMRDecoder {
 public:
  static constexpr int kEndOfLine = -2;

  explicit TMMRDecoder(TStreamReader& reader);

  void Reset();
  // Pass to VL3; Extension and EndOfBlock are no mode of an MMR bitmap and
  // are left unread.
  TFaxMode GetModeCode();
  // One code word's run, kEndOfLine for an EOL; an invalid code word takes
  // one bit and gives 1.
  int GetWhiteCode() { return GetRunCode(TFaxColour::White); }
  int GetBlackCode() { return GetRunCode(TFaxColour::Black); }
  void FillTo24Bits() { Fill(24); }
  void SkipTo(int64_t byteCount);

 private:
  int GetRunCode(TFaxColour colour);
  void Fill(int bits);
  uint32_t Peek(int bits);
  void Consume(int bits) { bufferBits_ -= bits; }

  uint64_t buffer_ = 0;
  int64_t bufferBits_ = 0;
  int64_t bytesTaken_ = 0;
  TStreamReader& reader_;
};

}  // namespace orv::pdx
