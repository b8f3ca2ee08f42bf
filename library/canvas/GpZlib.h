#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orv::pdx {

// zlib data inflated up to limit bytes; what a damaged stream gave before
// the damage is kept.
std::string GpInflate(std::span<const uint8_t> data, size_t limit);
// The bytes as one zlib stream.
std::string GpDeflate(std::string_view data);

}  // namespace orv::pdx
