#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

class TovPDDictionary;

// The "JPXDecode" filter: accepted, not decoded. It answers zeros for
// Width × Height × components samples of the image, then the end.
class TovJPXStream : public TovFilterStream {
 public:
  // dictionary: the stream dictionary (borrowed, may be nullptr), read for
  // Width, Height and the colour space's component count.
  TovJPXStream(std::shared_ptr<TovStream> source, const TovPDDictionary* dictionary);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::JPX; }
};

}  // namespace orv
