#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orv {

// Glyph names by character code, empty where the code has no glyph.
using TovProgramEncoding = std::array<std::string, 256>;

// The encoding an embedded Type 1 or CFF program carries itself (the
// clear-text "dup N /name put" entries, a CFF's encoding table), read by
// FreeType; nullopt when the program cannot be read or names no glyph.
std::optional<TovProgramEncoding> ReadProgramEncoding(std::span<const uint8_t> program);

}  // namespace orv
