#pragma once

#include <cstdint>

#include "ovObject.h"

namespace orv {

class TovStream;

// What a filter stream asks of its encoder.
class TovEncodeBase : public TovObject {
 public:
  // Encodes the source stream into destination; answers a byte count.
  virtual int32_t EncodeTo(TovStream& destination, int32_t count) = 0;
  // Encodes a buffer and writes the result to the encoder's stream.
  virtual int32_t Encode(const uint8_t* data, int32_t length) = 0;
};

// Encoder defaults: encodes nothing. An encoder borrows the stream it reads
// from or writes to.
class TovEncode : public TovEncodeBase {
 public:
  int32_t EncodeTo(TovStream&, int32_t) override { return 0; }
  int32_t Encode(const uint8_t*, int32_t) override { return 0; }
};

}  // namespace orv
