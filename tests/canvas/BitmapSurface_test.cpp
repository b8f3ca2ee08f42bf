#include "BitmapSurface.h"

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "GpPixels.h"

namespace orv::pdx {
namespace {

uint32_t SurfacePixel(cairo_surface_t* surface, int x, int y) {
  const uint8_t* row = cairo_image_surface_get_data(surface) + size_t(y) * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// Rows are copied four pixels at a time with the rest one by one: every
// width up to two groups and a tail must give each pixel its own colour,
// both ways.
TEST(BitmapSurface, EveryPixelCrossesBothWaysWhateverTheRowWidth) {
  for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    for (int width = 1; width <= 9; ++width) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", " << TBitmap(1, 1, format).BitsPerPixel() << " bits");
      TBitmap bitmap(width, 3, format);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, (x * 0x0B1723 + y * 0x2F0301 + 0x405060) & 0xFFFFFF);
      const TCairoSurface surface = SurfaceFromBitmap(bitmap);
      ASSERT_TRUE(surface);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(SurfacePixel(surface.get(), x, y) & 0xFFFFFF, ArgbFromColor(bitmap.Pixel(x, y)) & 0xFFFFFF) << x << "," << y;
      TBitmap back(width, 3, format);
      SurfaceToBitmap(surface.get(), back);
      EXPECT_EQ(back.SaveToBytes(), bitmap.SaveToBytes()) << "the same file, row padding included";
    }
  }
}

// Rows and runs of one grey take a shortcut: white, black and mid grey
// rows, a row of one non-grey colour and rows with one pixel off (in the
// first run, a later one, the tail) must all come out as the same file, and
// each grey must be that grey in the surface.
TEST(BitmapSurface, RowsOfOneColourCrossLikeAnyOther) {
  const struct {
    TColor color;
    int oddX;  // a pixel of another colour, or -1
    const char* why;
  } rows[] = {{clWhite, -1, "a white page's row"},
              {0x000000, -1, "black"},
              {0x7F7F7F, -1, "mid grey"},
              {0x7F7F80, -1, "one colour, not a grey"},
              {clWhite, 0, "white but its first pixel"},
              {clWhite, 6, "white but its seventh pixel"},
              {clWhite, 20, "white but one pixel of its second run"},
              {clWhite, 36, "white but its last pixel"}};
  for (const int width : {1, 4, 7, 16, 37}) {
    TBitmap bitmap(width, std::size(rows));
    for (int y = 0; y < int(std::size(rows)); ++y) {
      bitmap.FillRect(0, y, width, y + 1, rows[y].color);
      if (rows[y].oddX >= 0) bitmap.SetPixel(std::min(rows[y].oddX, width - 1), y, 0x102030);
    }
    const TCairoSurface surface = SurfaceFromBitmap(bitmap);
    ASSERT_TRUE(surface);
    for (int y = 0; y < int(std::size(rows)); ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(SurfacePixel(surface.get(), x, y) & 0xFFFFFF, ArgbFromColor(bitmap.Pixel(x, y)) & 0xFFFFFF)
            << rows[y].why << ", width " << width;
    TBitmap back(width, std::size(rows));
    SurfaceToBitmap(surface.get(), back);
    EXPECT_EQ(back.SaveToBytes(), bitmap.SaveToBytes()) << "width " << width;
  }
}

}  // namespace
}  // namespace orv::pdx
