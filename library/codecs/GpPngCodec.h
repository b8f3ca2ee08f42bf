#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "GpPixels.h"
#include "GpPngFormat.h"
#include "PdxFlate.h"

namespace orv::pdx {

// Every standard colour type and depth, interlaced or not; palette images
// stay indexed. Empty for data that is not a PNG of acceptable size.
std::optional<TGpPixels> DecodePng(std::span<const uint8_t> data);
// The colour profile of the iCCP chunk, inflated up to the profile size
// limit; empty when there is none or it does not inflate.
std::string PngColorProfile(std::span<const uint8_t> data);
// A chunk the encoder writes as it is given, after the header.
struct TPngExtraChunk {
  std::string_view Type;
  std::string Body;
};

// An indexed picture as a palette PNG of its index depth (with tRNS when a
// palette entry is not opaque), others as 8-bit RGB or RGBA.
std::string EncodePng(const TGpPixels& pixels, TDeflateEffort effort = TDeflateEffort::Default,
                      std::span<const TPngExtraChunk> afterHeader = {});

}  // namespace orv::pdx
