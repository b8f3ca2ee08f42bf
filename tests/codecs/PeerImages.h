#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "GpPixels.h"

namespace orvtest {

// Makes a picture file with ImageMagick: convert ARGS... FORMAT:OUT (no
// format: by the name's ending). Answers the file's bytes (empty when
// convert failed).
std::string MakeWithConvert(const std::vector<std::string>& args, const std::filesystem::path& out,
                            const std::string& format = {});
// The picture's pixels as ImageMagick reads them, 0xAARRGGBB.
std::vector<uint32_t> ConvertPixels(const std::filesystem::path& file);
// Pixels that differ by more than tolerance in a channel; colour is not
// compared where both are fully transparent.
int CountDifferentPixels(std::span<const uint32_t> expected, const orv::pdx::TGpPixels& actual, int tolerance);

}  // namespace orvtest
