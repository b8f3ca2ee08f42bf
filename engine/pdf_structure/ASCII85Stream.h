/*
 * Declares the ASCII85 filter stream, whose Write ignores the given bytes and answers 0, and whose
 * kind reports ASCII85.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "ASCII85Decode" filter.
class TovASCII85Stream : public TovFilterStream {
 public:
  explicit TovASCII85Stream(std::shared_ptr<TovStream> source);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::ASCII85; }
};

}  // namespace orv
