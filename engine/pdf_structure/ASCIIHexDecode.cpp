#include "ASCIIHexDecode.h"

#include "PDUtils.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kEndMarker = '>';

// Characters that are no digit count as 0.
int32_t DigitValue(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

TovASCIIHexDecode::TovASCIIHexDecode(TovStream* source) : source_(source) {}

void TovASCIIHexDecode::Reset() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  source_->Reset();
  buffered_ = -1;
  end_ = false;
  budget_.Restart();
}

int32_t TovASCIIHexDecode::NextCharacter() {
  int32_t c = source_->GetChar();
  while (IsWhiteSpaceChar(c)) c = source_->GetChar();
  if (c >= 0) budget_.Consume();
  return c;
}

int32_t TovASCIIHexDecode::LookChar() {
  if (buffered_ >= 0) return buffered_;
  if (end_) return -1;
  if (!source_) throw StreamExceptions::ExInvalidStream();
  int32_t high = NextCharacter();
  // The end of the source ends the data like the end marker: producers that
  // drop the marker get no extra byte.
  if (high < 0 || high == kEndMarker || !budget_.Produce(1)) {
    end_ = true;
    return -1;
  }
  int32_t low = NextCharacter();
  if (low < 0 || low == kEndMarker) end_ = true;
  buffered_ = DigitValue(high) * 16 + DigitValue(low);
  return buffered_;
}

int32_t TovASCIIHexDecode::GetChar() {
  int32_t c = LookChar();
  buffered_ = -1;
  return c;
}

}  // namespace orv
