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

// A 64 × 48 page holding a black 32 × 32 square at (16, 8), then a segment
// our decoder refuses: what other readers draw is the square.
enum class TFailingSegment {
  TextRegionWithoutDictionary,  // refers to a segment that does not exist
  ShortEndOfStripe,             // its length one byte short of its end row
};
inline constexpr int32_t kSquarePage[2] = {64, 48};
inline constexpr int32_t kSquare[3] = {16, 8, 32};  // x, y, side
std::string SquareThenFailingSegment(TFailingSegment failing);

// Page 1 as our decoder reads it; empty when it answers false.
TBitmap DecodePage(const std::string& stream, const std::string& globals = {});

}  // namespace orvtest::jbig2
