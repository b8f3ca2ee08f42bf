#pragma once

#include <cstdint>

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// Writes the source from its beginning as ASCII85 groups ("z" for four zero
// bytes); a last partial group is written with one character more than its
// bytes, as decoders expect it before the end of the data.
class TovASCII85Encode : public TovEncode {
 public:
  // source is borrowed.
  explicit TovASCII85Encode(TovStream* source) : source_(source) {}

  int32_t EncodeTo(TovStream& destination, int32_t count) override;

 private:
  TovStream* source_;
};

}  // namespace orv
