#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "FilterStream.h"

namespace orv {

// The "DCTDecode" filter: JPEG data read as 8-bit samples. GetSource gives
// the undecoded JPEG bytes to image code that passes JPEGs on unchanged.
class TovDCTStream : public TovFilterStream {
 public:
  // colorTransform: the ColorTransform parameter, -1 when absent.
  // claimedPixels: the size of the image the data is of, when its dictionary
  // gives one (see TovDCTDecode).
  TovDCTStream(std::shared_ptr<TovStream> source, int32_t colorTransform,
               std::optional<uint64_t> claimedPixels = std::nullopt);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::DCT; }
};

}  // namespace orv
