#include "BitmapSurface.h"

#include <bit>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "GpPixels.h"
#include "RawBytes.h"

namespace orv::pdx {

namespace {

// Pixels the surface owns, freed with it.
struct TSurfacePixels {
  uint8_t* Bytes;
  size_t Size;
};

const cairo_user_data_key_t kPixelsKey{};

// cairo clears the pixels of a surface it allocates: one more pass over a
// page-sized block, and a fault each small page of it.
void FreePixels(void* pixels) {
  auto* owned = static_cast<TSurfacePixels*>(pixels);
  TUnsetAllocator<uint8_t>().deallocate(owned->Bytes, owned->Size);
  delete owned;
}

uint32_t* Row(cairo_surface_t* surface, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                     size_t(y) * cairo_image_surface_get_stride(surface));
}

// Four 24-bit pixels are three little-endian words: rows are copied a
// group at a time, the rest of a row pixel by pixel. Width and row start
// sit in locals, or every store (which may alias the bitmap's fields) would
// have them read again. Other layouts go through the colour accessors.
constexpr int kGroup = 4;
constexpr int kRun = 4 * kGroup;
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// A row of one grey (a white page's, mostly) is all one byte value, which
// in either layout is that grey again: such rows are a compare and a fill.
// The surface's fourth byte is unused, so it may take the value too.
bool OneByteValue(const uint8_t* bytes, size_t count) {
  return count > 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0;
}

// Every pixel the same word, its colour a grey.
bool OneGrey(const uint32_t* row, int width) {
  const uint32_t rgb = row[0] & 0xFFFFFF;
  return rgb == (rgb & 0xFF) * 0x010101 && std::memcmp(row, row + 1, 4 * (size_t(width) - 1)) == 0;
}

void CopyRowIn(const TBitmap& bitmap, int y, uint32_t* row) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit) {
    for (int x = 0; x < bitmap.Width(); ++x) row[x] = ArgbFromColor(bitmap.Pixel(x, y));
    return;
  }
  const uint8_t* line = bitmap.ScanLine(y).data();
  const int width = bitmap.Width();
  if (OneByteValue(line, 3 * size_t(width))) {
    std::memset(row, line[0], 4 * size_t(width));
    return;
  }
  int x = 0;
  for (; kLittleEndian && x + kGroup <= width; x += kGroup) {
    uint32_t w[3];
    std::memcpy(w, line + 3 * x, sizeof w);
    row[x] = w[0] & 0xFFFFFF;
    row[x + 1] = w[0] >> 24 | (w[1] & 0xFFFF) << 8;
    row[x + 2] = w[1] >> 16 | (w[2] & 0xFF) << 16;
    row[x + 3] = w[2] >> 8;
  }
  for (; x < width; ++x)
    row[x] = (uint32_t(line[3 * x + 2]) << 16) | (uint32_t(line[3 * x + 1]) << 8) | line[3 * x];
}

void PackGroup(const uint32_t* pixels, uint8_t* bytes) {
  const uint32_t w[3] = {(pixels[0] & 0xFFFFFF) | pixels[1] << 24, (pixels[1] >> 8 & 0xFFFF) | pixels[2] << 16,
                         (pixels[2] >> 16 & 0xFF) | pixels[3] << 8};
  std::memcpy(bytes, w, sizeof w);
}

// Drawn pages are mostly white between their marks: the surface goes back
// a run at a time, a run of one grey as a fill.
void CopyRowOut(const uint32_t* row, int y, TBitmap& bitmap) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit) {
    for (int x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, ColorFromArgb(row[x]));
    return;
  }
  uint8_t* line = bitmap.ScanLine(y).data();
  const int width = bitmap.Width();
  int x = 0;
  for (; kLittleEndian && x + kRun <= width; x += kRun) {
    if (OneGrey(row + x, kRun)) {
      std::memset(line + 3 * x, static_cast<uint8_t>(row[x]), 3 * kRun);
      continue;
    }
    for (int group = x; group < x + kRun; group += kGroup) PackGroup(row + group, line + 3 * group);
  }
  for (; kLittleEndian && x + kGroup <= width; x += kGroup) PackGroup(row + x, line + 3 * x);
  for (; x < width; ++x) {
    line[3 * x] = static_cast<uint8_t>(row[x]);
    line[3 * x + 1] = static_cast<uint8_t>(row[x] >> 8);
    line[3 * x + 2] = static_cast<uint8_t>(row[x] >> 16);
  }
}

}  // namespace

TCairoSurface UnsetSurface(cairo_format_t format, int width, int height) {
  const int stride = cairo_format_stride_for_width(format, width);
  if (stride <= 0 || height <= 0 || height > kMaxSurfaceSide) return nullptr;
  auto owned = std::make_unique<TSurfacePixels>(TSurfacePixels{nullptr, size_t(stride) * size_t(height)});
  owned->Bytes = TUnsetAllocator<uint8_t>().allocate(owned->Size);
  TCairoSurface surface(cairo_image_surface_create_for_data(owned->Bytes, format, width, height, stride));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface.get(), &kPixelsKey, owned.get(), FreePixels) != CAIRO_STATUS_SUCCESS) {
    surface.reset();
    FreePixels(owned.release());
    return nullptr;
  }
  owned.release();
  return surface;
}

TCairoSurface SurfaceFromBitmap(const TBitmap& bitmap) {
  TCairoSurface surface = UnsetSurface(CAIRO_FORMAT_RGB24, bitmap.Width(), bitmap.Height());
  if (!surface) return nullptr;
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
