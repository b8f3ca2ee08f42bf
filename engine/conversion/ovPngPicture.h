#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"

namespace orv {

// A bitmap kept as the PNG file the RTF writer makes of it: a page of many
// pictures holds their compressed bytes until the document is written, not
// their pixels. Its file form is that PNG.
class TovPngPicture : public TGraphic {
 public:
  // Raises as BitmapToPNG does.
  explicit TovPngPicture(const TBitmap& bitmap);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  std::unique_ptr<TGraphic> Clone() const override;
  std::unique_ptr<TBitmap> Rasterize() const override;
  std::vector<uint8_t> SaveToBytes() const override { return png_; }
  // Takes only a PNG this writer made.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

  const std::vector<uint8_t>& Png() const { return png_; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> png_;
};

}  // namespace orv
