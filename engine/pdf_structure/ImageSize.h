#pragma once

#include <cstdint>
#include <optional>

namespace orv {

class TovPDDictionary;

// The pixels an image's stream dictionary claims: /Width × /Height (an inline
// image's /W × /H). None when either is missing or not positive: the
// dictionary then bounds nothing.
std::optional<uint64_t> ClaimedImagePixels(const TovPDDictionary* dictionary);

}  // namespace orv
