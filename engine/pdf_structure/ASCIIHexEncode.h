#pragma once

#include <cstdint>

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// Writes the source from its position as upper-case hexadecimal digit pairs,
// a carriage return before every further 64 bytes, and ">" at the end.
class TovASCIIHexEncode : public TovEncode {
 public:
  // source is borrowed.
  explicit TovASCIIHexEncode(TovStream* source) : source_(source) {}

  int32_t EncodeTo(TovStream& destination, int32_t count) override;

 private:
  TovStream* source_;
};

}  // namespace orv
