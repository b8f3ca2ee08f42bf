#include "BitmapSurface.h"

#include "Bitmap.h"
#include "GpPixels.h"

namespace orv::pdx {

namespace {

uint32_t* Row(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * cairo_image_surface_get_stride(surface));
}

// 24-bit rows are copied byte by byte; other layouts go through the
// bitmap's colour accessors.
void CopyRowIn(const TBitmap& bitmap, int y, uint32_t* row) {
  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
    const auto line = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x)
      row[x] = (uint32_t(line[3 * x + 2]) << 16) | (uint32_t(line[3 * x + 1]) << 8) | line[3 * x];
    return;
  }
  for (int x = 0; x < bitmap.Width(); ++x) row[x] = ArgbFromColor(bitmap.Pixel(x, y));
}

void CopyRowOut(const uint32_t* row, int y, TBitmap& bitmap) {
  if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
    const auto line = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      line[3 * x] = static_cast<uint8_t>(row[x]);
      line[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
      line[3 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
    }
    return;
  }
  for (int x = 0; x < bitmap.Width(); ++x)
    bitmap.SetPixel(x, y, ColorFromArgb(row[x]));
}

}  // namespace

TCairoSurface SurfaceFromBitmap(const TBitmap& bitmap) {
  TCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height()));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_surface_flush(surface.get());
  for (int y = 0; y < bitmap.Height(); ++y) CopyRowIn(bitmap, y, Row(surface.get(), y));
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

void SurfaceToBitmap(cairo_surface_t* surface, TBitmap& bitmap) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  if (bitmap.Width() != width || bitmap.Height() != height) return;
  for (int y = 0; y < height; ++y) CopyRowOut(Row(surface, y), y, bitmap);
}

}  // namespace orv::pdx
