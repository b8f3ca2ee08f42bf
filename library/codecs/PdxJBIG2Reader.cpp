/*
 * Serves bytes and bits from a string view by position. Past the end it reads zeros, until a limit
 * on such reads throws.
 */
#include "PdxJBIG2Reader.h"

#include "Limits.h"

namespace orv::pdx {

TStreamReader::TStreamReader(std::string_view data) : data_(data) {}

uint8_t TStreamReader::ByteAt(int64_t index) {
  if (index >= 0 && index < Size()) return static_cast<uint8_t>(data_[static_cast<size_t>(index)]);
  // Zeros past the end, but not forever: coders fed only zeros keep going.
  if (++readsPastEnd_ > limits::kMaxJbig2ReadsPastEnd) throw EDecodeLimit("data ends early");
  return 0;
}

uint8_t TStreamReader::ReadByte() { return ByteAt(position_++); }

uint32_t TStreamReader::ReadBit() {
  const uint32_t bit = ByteAt(position_) >> bitIndex_ & 1u;
  // Bit index 7 is the most significant bit; after bit 0 the position moves on to the next byte.
  if (bitIndex_ == 0) {
    bitIndex_ = 7;
    ++position_;
  } else {
    --bitIndex_;
  }
  return bit;
}

uint32_t TStreamReader::ReadBits(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 1 | ReadBit();
  return value;
}

uint32_t TStreamReader::ReadUInt32() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | ReadByte();
  return value;
}

uint16_t TStreamReader::ReadUInt16() {
  // The high byte is read in its own statement so it is taken first; within one expression the
  // order of the two reads would be unspecified.
  const uint16_t high = ReadByte();
  return static_cast<uint16_t>(high << 8 | ReadByte());
}

void TStreamReader::AlignToByte() {
  // At index 7 the position already sits on a byte boundary, so nothing moves.
  if (bitIndex_ != 7) {
    bitIndex_ = 7;
    ++position_;
  }
}

void TStreamReader::Seek(int64_t delta) { SetPosition(position_ + delta); }

void TStreamReader::SetPosition(int64_t position) {
  // A negative position clamps to 0, and any seek drops a partly read byte. The count of reads
  // past the end is not reset here.
  position_ = position < 0 ? 0 : position;
  bitIndex_ = 7;
}

}  // namespace orv::pdx
