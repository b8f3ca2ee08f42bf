#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

// Glyph names by character code, empty where the code has no glyph.
using TovProgramEncoding = std::array<std::string, 256>;

// The encoding an embedded Type 1 or CFF program carries itself (the
// clear-text "dup N /name put" entries, a CFF's encoding table), read by
// FreeType; nullopt when the program cannot be read or names no glyph.
std::optional<TovProgramEncoding> ReadProgramEncoding(std::span<const uint8_t> program);

// The glyph names of an embedded program by glyph index (a TrueType post
// table, a Type 1 or CFF charset), empty where a glyph has none; no names
// at all when the program carries none or cannot be read.
std::vector<std::string> ReadProgramGlyphNames(std::span<const uint8_t> program);

}  // namespace orv
