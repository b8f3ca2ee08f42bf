#pragma once

#include "PdxCairo.h"

namespace orv {
class TBitmap;
}

namespace orv::pdx {

// The bitmap's pixels in a new RGB24 surface (null when cairo cannot make
// one of that size).
TCairoSurface SurfaceFromBitmap(const TBitmap& bitmap);
// The surface's pixels back into a bitmap of the same size.
void SurfaceToBitmap(cairo_surface_t* surface, TBitmap& bitmap);

}  // namespace orv::pdx
