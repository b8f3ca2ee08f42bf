#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The fixed tables of the Compact Font Format: the standard strings that
// SIDs 0 to 390 name, and the glyph SIDs of the predefined Expert and
// Expert Subset charsets (glyph 0, .notdef, first).
namespace orv::pdx::cff_tables {

inline constexpr int kStandardStringCount = 391;
inline constexpr int kExpertCharsetCount = 166;
inline constexpr int kExpertSubsetCharsetCount = 87;

extern const std::array<std::string_view, kStandardStringCount> kStandardStrings;
extern const std::array<uint16_t, kExpertCharsetCount> kExpertCharset;
extern const std::array<uint16_t, kExpertSubsetCharsetCount> kExpertSubsetCharset;

}  // namespace orv::pdx::cff_tables
