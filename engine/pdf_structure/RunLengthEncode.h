#pragma once

#include <cstdint>

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// Writes RunLength packets of the source from its position: runs of two to
// 128 equal bytes as repeat packets, other bytes as literal packets of up to
// 128. No end-of-data byte is written.
class TovRunLengthEncode : public TovEncode {
 public:
  // source is borrowed.
  explicit TovRunLengthEncode(TovStream* source) : source_(source) {}

  int32_t EncodeTo(TovStream& destination, int32_t count) override;

 private:
  TovStream* source_;
};

}  // namespace orv
