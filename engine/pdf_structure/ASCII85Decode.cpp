/*
 * Decodes ASCII85 lazily: GetChar and LookChar serve bytes from a four-byte buffer, and
 * DecodeGroup refills it from the next group of source characters. The budget is charged for each
 * character read and each group produced, and decoding ends when it refuses. Reset restarts the
 * source, the buffer and the budget before reading again.
 */
#include "ASCII85Decode.h"

#include "PDUtils.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kEndMarker = '~';

}  // namespace

TovASCII85Decode::TovASCII85Decode(TovStream* source) : source_(source) {}

void TovASCII85Decode::Reset() {
  if (!source_) throw StreamExceptions::ExInvalidStream();
  source_->Reset();
  index_ = 0;
  count_ = 0;
  end_ = false;
  budget_.Restart();
}

int32_t TovASCII85Decode::LookChar() {
  // Refills only after every buffered byte has been served.
  if (index_ >= count_ && !DecodeGroup()) return -1;
  return bytes_[static_cast<size_t>(index_)];
}

int32_t TovASCII85Decode::GetChar() {
  int32_t c = LookChar();
  if (c >= 0) ++index_;
  return c;
}

int32_t TovASCII85Decode::NextCharacter() {
  int32_t c = source_->GetChar();
  while (IsWhiteSpaceChar(c)) c = source_->GetChar();
  if (c >= 0) budget_.Consume();
  return c;
}

bool TovASCII85Decode::DecodeGroup() {
  index_ = 0;
  count_ = 0;
  if (end_) return false;
  if (!source_) throw StreamExceptions::ExInvalidStream();
  int32_t first = NextCharacter();
  if (first < 0 || first == kEndMarker) {
    end_ = true;
    return false;
  }
  // A "z" group and a partial group are both charged as four bytes.
  if (!budget_.Produce(4)) {
    end_ = true;
    return false;
  }
  if (first == 'z') {
    bytes_ = {};
    count_ = 4;
    return true;
  }
  // A group cut short by "~" or the end of the source is completed with "u"
  // and gives one byte less than the characters it has.
  int32_t group[5] = {first, 'u', 'u', 'u', 'u'};
  int32_t read = 1;
  for (; read < 5; ++read) {
    int32_t c = NextCharacter();
    if (c < 0 || c == kEndMarker) {
      end_ = true;
      break;
    }
    group[read] = c;
  }
  uint32_t value = 0;
  // The arithmetic is unsigned, so a group worth more than 0xFFFFFFFF, or one with characters
  // outside "!" to "u", wraps instead of failing.
  for (int32_t c : group) value = value * 85 + static_cast<uint32_t>(c - 33);
  // Big-endian: bytes_[0] receives the most significant byte.
  for (int32_t i = 3; i >= 0; --i, value >>= 8) bytes_[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
  // n characters give n - 1 bytes, so 5 give 4 and 2 give 1; a lone character gives 0, and the
  // false result ends the data.
  count_ = read - 1;
  return count_ > 0;
}

}  // namespace orv
