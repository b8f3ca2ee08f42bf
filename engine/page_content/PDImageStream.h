#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ovObject.h"

namespace orv {

class TovStream;

// Unpacks image samples row by row, one byte per sample. Rows start on a
// byte (ISO 32000-1, 8.9.3). 16-bit samples give their high byte, so every
// sample delivered fits a colour map of at most 8 bits.
class TovPDImageStream : public TovObject {
 public:
  // source is borrowed. bits must be 1, 2, 4, 8 or 16 and width × components
  // within the image limits (the image checks both).
  TovPDImageStream(TovStream* source, int32_t width, int32_t components, int32_t bits);

  void Reset();
  // The next row's width × components samples; data missing at the end reads 0.
  std::span<const uint8_t> ReadRow();
  // Sample i of the row read last at its own depth: a 16-bit sample whole,
  // where ReadRow gives its high byte.
  uint32_t WholeSample(size_t i) const;
  size_t GetSamplesPerRow() const { return samplesPerRow_; }

 private:
  TovStream* source_;
  int32_t bits_;
  size_t samplesPerRow_;
  std::vector<uint8_t> raw_;
  // Unpacked samples (8-bit rows are served from raw_); for 1-bit images
  // rounded up to whole bytes, as the packed rows hold them.
  std::vector<uint8_t> row_;
};

}  // namespace orv
