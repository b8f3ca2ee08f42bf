#pragma once

#include <cstdint>
#include <memory>

#include "Stream.h"

namespace orv {

// A stream that reads a window of a platform stream (or another stream)
// directly, without a filter.
class TovBaseStream : public TovStream {
 public:
  TovBaseStream* GetBaseStream() override { return this; }
  TovStream* GetUnfilteredStream() override { return this; }

  // A new window of the same class on the same platform stream; start is an
  // absolute offset there. The window shares the platform stream.
  virtual std::shared_ptr<TovStream> MakeSubStream(int32_t start, int32_t length, bool limited) = 0;
  virtual int32_t GetStart() = 0;
  // Moves the window's start by delta (the low 32 bits are used).
  virtual void MoveStart(int64_t delta) = 0;
};

}  // namespace orv
