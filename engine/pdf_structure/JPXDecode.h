#pragma once

#include <cstdint>

#include "DecodeIntf.h"

namespace orv {

// JPEG 2000 data is accepted but not decoded: every sample reads as 0, so a
// JPX image comes out black. The zeros end after sampleCount bytes, so that
// a consumer reading to the end of the data comes to an end.
class TovJPXDecode : public TovDecode {
 public:
  explicit TovJPXDecode(uint64_t sampleCount) : sampleCount_(sampleCount) {}

  int32_t LookChar() override { return read_ < sampleCount_ ? 0 : -1; }
  int32_t GetChar() override;
  void Reset() override { read_ = 0; }

 private:
  uint64_t sampleCount_;
  uint64_t read_ = 0;
};

}  // namespace orv
