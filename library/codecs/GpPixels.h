#pragma once

#include <cstdint>
#include <vector>

#include "RawBytes.h"

namespace orv::pdx {

// Pixels a decoder writes whole: resize() leaves them unset.
using TGpArgbPixels = std::vector<uint32_t, TUnsetAllocator<uint32_t>>;

// How a decoded picture keeps its pixels; an indexed picture stays indexed
// so that an encoder writes its palette again.
enum class TGpPixelKind : uint8_t { Indexed, Rgb, Argb };

// The pixels of a decoded image, rows top-down.
struct TGpPixels {
  int Width = 0;
  int Height = 0;
  TGpPixelKind Kind = TGpPixelKind::Rgb;
  int IndexBits = 8;               // indexed: 1, 2, 4 or 8
  std::vector<uint32_t> Palette;   // indexed: 0xAARRGGBB entries
  std::vector<uint8_t> Indices;    // indexed: one per pixel
  TGpArgbPixels Argb;              // every kind: 0xAARRGGBB, not premultiplied
  double DpiX = 96;
  double DpiY = 96;

  // Argb from the indices through the palette (an index past it is black).
  void ExpandIndices();
};

// A 0x00BBGGRR colour as opaque 0xAARRGGBB, and back (alpha dropped).
uint32_t ArgbFromColor(int32_t color);
int32_t ColorFromArgb(uint32_t argb);

// Red, green and blue of the colour each lie between the keys' (colour
// keys: such pixels are drawn transparent).
bool InColorKey(uint32_t argb, uint32_t low, uint32_t high);

// A picture of this size fits the image limits.
bool GpPixelsFit(int64_t width, int64_t height);

}  // namespace orv::pdx
