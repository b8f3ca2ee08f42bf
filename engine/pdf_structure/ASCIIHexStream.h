/*
 * Declares the ASCIIHex filter stream, reporting its kind as ASCIIHex; its Write ignores the given
 * bytes and answers 0.
 */
#pragma once

#include <cstdint>
#include <memory>

#include "FilterStream.h"

namespace orv {

// The "ASCIIHexDecode" filter.
class TovASCIIHexStream : public TovFilterStream {
 public:
  explicit TovASCIIHexStream(std::shared_ptr<TovStream> source);

  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  TovStreamKind GetKind() override { return TovStreamKind::ASCIIHex; }
};

}  // namespace orv
