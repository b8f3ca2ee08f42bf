#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Exception.h"

namespace orv::pdx {

using TJBIG2ByteArray = std::string;

// A decoding error of the bi-level decoder: unsupported or inconsistent
// segments, data that ends too early, sizes past the pixel budget.
class EJBIG2Error : public orv::TException {
 public:
  using TException::TException;
};

// Limits of the data rather than errors in it (sizes past the pixel budget,
// counts past the data, data cut short): the decode answers false.
class EJBIG2Limit : public EJBIG2Error {
 public:
  using EJBIG2Error::EJBIG2Error;
};

// Bits and bytes of the segment data, big-endian. Bit reads take the byte at
// the position from its most significant bit down; byte reads take the byte
// at the position whatever the bit index is (callers align first). Reads past
// the end give 0, up to a bound past which the data counts as cut short.
class TStreamReader {
 public:
  explicit TStreamReader(std::string_view data);

  uint8_t ReadByte();
  uint32_t ReadBit();
  uint32_t ReadBits(int count);
  uint32_t ReadUInt32();
  uint16_t ReadUInt16();
  void AlignToByte();
  void Seek(int64_t delta);

  int64_t Position() const { return position_; }
  void SetPosition(int64_t position);
  int64_t Size() const { return static_cast<int64_t>(data_.size()); }
  bool AtEnd() const { return position_ >= Size(); }

 private:
  uint8_t ByteAt(int64_t index);

  std::string_view data_;
  int bitIndex_ = 7;
  int64_t position_ = 0;
  int64_t readsPastEnd_ = 0;
};

}  // namespace orv::pdx
