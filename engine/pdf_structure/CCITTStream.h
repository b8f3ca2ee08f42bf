#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "CCITTFaxDecode" filter: T.4/T.6 fax data read as packed one-bit rows.
class TovCCITTStream : public TovFilterStream {
 public:
  // Parameters as the filter's parameter dictionary gives them, defaulted.
  TovCCITTStream(std::shared_ptr<TovStream> source, int32_t k, bool endOfLine, bool encodedByteAlign,
                 int32_t columns, int32_t rows, bool endOfBlock, bool blackIs1);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::CCITTFax; }
};

}  // namespace orv
