#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orv {

// The constant encodings a simple font starts from.
enum class TovEncodingId : uint8_t { Standard, WinAnsi, MacRoman, MacExpert, Symbol, ZapfDingbats };

// Glyph name by character code; an empty name where the encoding has no glyph.
// The names point into constant tables and stay valid for the whole run.
using TovEncodingArray = std::array<std::string_view, 256>;

TovEncodingArray GetEncoding(TovEncodingId id);

}  // namespace orv
