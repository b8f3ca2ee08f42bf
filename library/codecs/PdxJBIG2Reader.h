#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Exception.h"

namespace orv::pdx {

using TJBIG2ByteArray = std::string;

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
