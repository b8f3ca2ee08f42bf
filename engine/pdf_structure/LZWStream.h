#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "LZWDecode" filter, optionally with a PNG or TIFF predictor.
class TovLZWStream : public TovFilterStream {
 public:
  TovLZWStream(std::shared_ptr<TovStream> source, int32_t predictor, int32_t columns, int32_t colors,
               int32_t bitsPerComponent, int32_t earlyChange);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::LZW; }
};

}  // namespace orv
