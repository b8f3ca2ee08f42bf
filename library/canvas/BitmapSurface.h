#pragma once

#include "PdxCairo.h"

namespace orv {
class TBitmap;
}

namespace orv::pdx {

// cairo makes no image surface wider or taller than this.
constexpr int kMaxSurfaceSide = 32767;

// A new image surface whose pixels are left unset, for callers that write
// every row (null when cairo cannot make one of that size).
TCairoSurface UnsetSurface(cairo_format_t format, int width, int height);
// The bitmap's pixels in a new RGB24 surface (null when cairo cannot make
// one of that size).
TCairoSurface SurfaceFromBitmap(const TBitmap& bitmap);
// The surface's pixels back into a bitmap of the same size.
void SurfaceToBitmap(cairo_surface_t* surface, TBitmap& bitmap);

}  // namespace orv::pdx
