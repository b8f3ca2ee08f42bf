/*
 * Write discards its bytes and answers 0, so this filter stream only reads; GetKind reports
 * RunLength.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "RunLengthDecode" filter.
class TovRunLengthStream : public TovFilterStream {
 public:
  explicit TovRunLengthStream(std::shared_ptr<TovStream> source);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::RunLength; }
};

}  // namespace orv
