#pragma once

#include <cstdint>

#include "EncodeIntf.h"

namespace orv {

class TovStream;

// Compresses with zlib at its fastest level (the stream-object writer's
// Flate data). Raises ExCompressionError with zlib's message when zlib fails.
class TovFlateEncode : public TovEncode {
 public:
  // stream: the filter's source, borrowed; the input of EncodeTo and the
  // output of Encode.
  explicit TovFlateEncode(TovStream* stream) : stream_(stream) {}

  // Compresses the whole of the stream's platform stream into destination's
  // platform stream at its position; answers destination's size afterwards.
  // count is not used.
  int32_t EncodeTo(TovStream& destination, int32_t count) override;
  // Compresses data into one zlib stream and writes it to the stream.
  int32_t Encode(const uint8_t* data, int32_t length) override;

 private:
  TovStream* stream_;
};

}  // namespace orv
