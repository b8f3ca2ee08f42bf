/*
 * Helpers that convert between colour layouts and check pixel sizes for the decoded images of
 * TGpPixels.
 */
#include "GpPixels.h"

#include "Limits.h"

namespace orv::pdx {

namespace {
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
}

void TGpPixels::ExpandIndices() {
  // An index past the palette becomes opaque black.
  Argb.resize(Indices.size());
  for (size_t i = 0; i < Indices.size(); ++i)
    Argb[i] = Indices[i] < Palette.size() ? Palette[Indices[i]] : kOpaqueBlack;
}

uint32_t ArgbFromColor(int32_t color) {
  const auto rgb = static_cast<uint32_t>(color);
  // Red and blue swap, and alpha is set: 0x000000FF becomes 0xFFFF0000.
  return 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

int32_t ColorFromArgb(uint32_t argb) {
  return static_cast<int32_t>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

bool GpPixelsFit(int64_t width, int64_t height) {
  return width > 0 && height > 0 && limits::ImageSizeFits(width, height);
}

// Each of red, green and blue is checked inclusively; alpha is never compared.
bool InColorKey(uint32_t argb, uint32_t low, uint32_t high) {
  for (const int shift : {16, 8, 0}) {
    const uint32_t v = (argb >> shift) & 0xFF;
    if (v < ((low >> shift) & 0xFF) || v > ((high >> shift) & 0xFF)) return false;
  }
  return true;
}

}  // namespace orv::pdx
