#pragma once

// Shared by the JPEG decoder's fuzz target and the test that replays its
// seeds and regressions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "DCTStream.h"
#include "MemoryStream.h"
#include "Streams.h"

namespace orvfuzz {

// The samples a frame header (SOF0 to SOF2) anywhere in the data claims;
// the fuzz target leaves out images too big to decode many times a second.
inline uint64_t ClaimedSamples(const uint8_t* data, size_t size) {
  uint64_t largest = 0;
  for (size_t i = 0; i + 9 < size; ++i) {
    if (data[i] == 0xFF && data[i + 1] >= 0xC0 && data[i + 1] <= 0xC2) {
      const uint64_t samples = uint64_t{static_cast<uint32_t>(data[i + 5] << 8 | data[i + 6])} *
                               static_cast<uint32_t>(data[i + 7] << 8 | data[i + 8]) * data[i + 9];
      largest = samples > largest ? samples : largest;
    }
  }
  return largest;
}

// Input: the JPEG data; ColorTransform comes from the image. Reads the
// samples twice (the second time after a Reset, which reads the headers
// again), at most maxOutput each time; answers the samples of the first pass.
inline size_t DecodeJpegFuzzInput(const uint8_t* data, size_t size, size_t maxOutput) {
  const std::string_view jpeg(reinterpret_cast<const char*>(data), size);
  auto source = std::make_shared<orv::TovMemoryStream>(std::make_shared<orv::TMemoryStream>(jpeg), 0,
                                                       static_cast<int32_t>(jpeg.size()), true);
  orv::TovDCTStream stream(source, -1);
  size_t first = 0;
  for (int pass = 0; pass < 2; ++pass) {
    stream.Reset();
    size_t decoded = 0;
    while (decoded < maxOutput) {
      const int32_t c = stream.LookChar();
      if (stream.GetChar() != c) __builtin_trap();  // the look-ahead must agree
      if (c < 0) break;
      ++decoded;
    }
    if (pass == 0) first = decoded;
  }
  return first;
}

}  // namespace orvfuzz
