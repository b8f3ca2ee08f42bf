#pragma once

// Shared by the fax decoder's fuzz target and the test that replays its
// seeds and regressions.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "CCITTStream.h"
#include "MemoryStream.h"
#include "Streams.h"

namespace orvfuzz {

// Input: K (signed byte); flags (1 EndOfLine, 2 EncodedByteAlign,
// 4 EndOfBlock, 8 BlackIs1); Columns - 1 in 12 bits, low byte first, and
// Rows in the top 4 bits; then the fax data. Answers the bytes decoded,
// reading at most maxOutput.
inline size_t DecodeFaxFuzzInput(const uint8_t* data, size_t size, size_t maxOutput) {
  if (size < 4) return 0;
  const int32_t k = static_cast<int8_t>(data[0]);
  const uint8_t flags = data[1];
  const int32_t columns = 1 + (data[2] | (data[3] & 0x0F) << 8);
  const int32_t rows = data[3] >> 4;
  const std::string_view fax(reinterpret_cast<const char*>(data + 4), size - 4);
  auto source = std::make_shared<orv::TovMemoryStream>(std::make_shared<orv::TMemoryStream>(fax), 0,
                                                       static_cast<int32_t>(fax.size()), true);
  orv::TovCCITTStream stream(source, k, (flags & 1) != 0, (flags & 2) != 0, columns, rows, (flags & 4) != 0,
                             (flags & 8) != 0);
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

}  // namespace orvfuzz
