#pragma once

// How the fuzz targets of the image decoders turn an input into a decoding
// run; shared with the test that replays their seeds and regressions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "CCITTStream.h"
#include "DCTStream.h"
#include "MemoryStream.h"
#include "Streams.h"

namespace orvfuzz {

inline std::shared_ptr<orv::TovStream> MemoryWindow(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  return std::make_shared<orv::TovMemoryStream>(std::make_shared<orv::TMemoryStream>(bytes), 0,
                                                static_cast<int32_t>(size), true);
}

// Resets the stream and reads at most maxOutput bytes; answers the count.
inline size_t ReadDecoded(orv::TovStream& stream, size_t maxOutput) {
  stream.Reset();
  size_t decoded = 0;
  while (decoded < maxOutput) {
    const int32_t c = stream.LookChar();
    if (stream.GetChar() != c) __builtin_trap();  // the look-ahead must agree
    if (c < 0) break;
    ++decoded;
  }
  return decoded;
}

// Fax input: K (signed byte); flags (1 EndOfLine, 2 EncodedByteAlign,
// 4 EndOfBlock, 8 BlackIs1); Columns - 1 in 12 bits, low byte first, and
// Rows in the top 4 bits; then the fax data. Answers the bytes decoded.
inline size_t DecodeFaxFuzzInput(const uint8_t* data, size_t size, size_t maxOutput) {
  if (size < 4) return 0;
  const uint8_t flags = data[1];
  orv::TovCCITTStream stream(MemoryWindow(data + 4, size - 4), static_cast<int8_t>(data[0]), (flags & 1) != 0,
                             (flags & 2) != 0, 1 + (data[2] | (data[3] & 0x0F) << 8), data[3] >> 4,
                             (flags & 4) != 0, (flags & 8) != 0);
  return ReadDecoded(stream, maxOutput);
}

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

// JPEG input: the data, ColorTransform from the image. Reads the samples
// twice, the second time after a Reset that reads the headers again;
// answers the samples of the first pass.
inline size_t DecodeJpegFuzzInput(const uint8_t* data, size_t size, size_t maxOutput) {
  orv::TovDCTStream stream(MemoryWindow(data, size), -1);
  const size_t first = ReadDecoded(stream, maxOutput);
  ReadDecoded(stream, maxOutput);
  return first;
}

}  // namespace orvfuzz
