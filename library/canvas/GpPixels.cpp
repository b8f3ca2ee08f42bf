/*
 * Expands palette images to ARGB pixels and checks image sizes against the program's limits.
 */
#include "GpPixels.h"

#include "CheckedMath.h"
#include "Limits.h"

namespace orv::pdx {

namespace {
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
}

void TGpPixels::ExpandIndices() {
  Argb.resize(Indices.size());
  for (size_t i = 0; i < Indices.size(); ++i)
    Argb[i] = Indices[i] < Palette.size() ? Palette[Indices[i]] : kOpaqueBlack;
}

bool GpPixelsFit(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > limits::kMaxImageSide || height > limits::kMaxImageSide) return false;
  const auto pixels = CheckedMul(width, height);
  // A product that CheckedMul cannot give is refused, as is one above the pixel limit.
  return pixels && *pixels <= limits::kMaxImagePixels;
}

}  // namespace orv::pdx
