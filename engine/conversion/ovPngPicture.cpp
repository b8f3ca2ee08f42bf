/*
 * A graphic stored as the PNG bytes of a bitmap together with its width and height; only Rasterize
 * decodes the pixels again, and Clone copies the bytes.
 */
#include "ovPngPicture.h"

#include "Bitmap.h"
#include "ovRTFUtils.h"

namespace orv {

TovPngPicture::TovPngPicture(const TBitmap& bitmap)
    : width_(bitmap.Width()), height_(bitmap.Height()), png_(BitmapToPNG(bitmap, clNone)) {}

std::unique_ptr<TGraphic> TovPngPicture::Clone() const { return std::make_unique<TovPngPicture>(*this); }

std::unique_ptr<TBitmap> TovPngPicture::Rasterize() const { return PNGToBitmap(png_); }

void TovPngPicture::LoadFromBytes(std::span<const uint8_t> bytes) {
  // The bytes are decoded once only to learn their size before they are kept.
  const std::unique_ptr<TBitmap> pixels = PNGToBitmap(bytes);
  width_ = pixels->Width();
  height_ = pixels->Height();
  png_.assign(bytes.begin(), bytes.end());
}

}  // namespace orv
