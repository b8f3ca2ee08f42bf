#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "FlateDecode" filter: zlib data, optionally with a PNG or TIFF predictor.
class TovFlateStream : public TovFilterStream {
 public:
  TovFlateStream(std::shared_ptr<TovStream> source, int32_t predictor, int32_t columns, int32_t colors,
                 int32_t bitsPerComponent);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::Flate; }
};

}  // namespace orv
