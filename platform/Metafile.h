#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"

namespace orv {

// A minimal enhanced metafile: a picture frame of a size in screen pixels
// and a list of records, of which this program writes and plays back only
// stretched device-independent bitmaps (EMR_STRETCHDIBITS); other records
// of a loaded file are kept and saved but not drawn.
class TMetafile : public TGraphic {
 public:
  TMetafile() = default;
  // An empty picture of the size; raises EInvalidGraphic beyond the image
  // limits.
  TMetafile(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int RecordCount() const { return recordCount_; }

  // Records the graphic's pixels stretched over the rectangle (pixels of
  // the picture frame).
  void StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic);

  std::unique_ptr<TGraphic> Clone() const override;
  // White, with each recorded bitmap drawn in order.
  std::unique_ptr<TBitmap> Rasterize() const override;
  // The EMF file: header, the records, end-of-file record.
  std::vector<uint8_t> SaveToBytes() const override;
  // Raises EInvalidGraphic for data that is not a well-formed EMF file.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

 private:
  int width_ = 0;
  int height_ = 0;
  int recordCount_ = 0;        // records between header and end of file
  std::vector<uint8_t> body_;  // those records as they are written
};

}  // namespace orv
