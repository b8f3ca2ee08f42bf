#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "GpPixels.h"

namespace orv::pdx {

// The first page of a TIFF file in any compression libtiff reads (fax data
// included), as RGB or ARGB pixels. Empty when it cannot be read.
std::optional<TGpPixels> DecodeTiff(std::span<const uint8_t> data);
// One LZW-compressed page of 8-bit RGB or RGBA samples.
std::string EncodeTiff(const TGpPixels& pixels);

}  // namespace orv::pdx
