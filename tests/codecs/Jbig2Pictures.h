#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "Jbig2TestEncoder.h"

namespace orvtest::jbig2 {

// Pictures that exercise the coders: noise of varying density, blocks, text-
// like strokes and runs of repeated rows (which typical prediction skips).
TBitmap RandomPicture(std::mt19937& random, int32_t width, int32_t height);

// Legal adaptive pixels: above the pixel coded, or left of it on its row.
TOffsets RandomAdaptivePixels(std::mt19937& random, int count);

// Page 1 as our decoder reads it; empty when it answers false.
TBitmap DecodePage(const std::string& stream, const std::string& globals = {});

}  // namespace orvtest::jbig2
