#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv::pdx {

// PackBits-style run-length data decoded; a length byte of 128 ends it, and a
// run cut short by the end of the input gives what is there.
// Output stops at maxOutput bytes (the size the image needs).
std::string RunLengthDecode(std::string_view data, size_t maxOutput = std::string::npos);
// Bytes of data the same decoding reads, its end-of-data byte included,
// without writing the output.
size_t RunLengthDataLength(std::string_view data, size_t maxOutput = std::string::npos);

}  // namespace orv::pdx
