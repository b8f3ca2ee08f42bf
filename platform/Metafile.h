#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"

namespace orv {

// A minimal metafile: a picture frame of a size in screen pixels and a list
// of records, of which this program writes and plays back only stretched
// device-independent bitmaps (EMR_STRETCHDIBITS); other records of a loaded
// file are kept and saved but not drawn. Saved as an enhanced metafile, or,
// when not Enhanced, as a placeable Windows metafile of the same bitmaps.
class TMetafile : public TGraphic {
 public:
  TMetafile() = default;
  // An empty picture of the size; raises EInvalidGraphic beyond the image
  // limits.
  TMetafile(int width, int height);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int RecordCount() const { return recordCount_; }
  bool Enhanced() const { return enhanced_; }
  void SetEnhanced(bool enhanced) { enhanced_ = enhanced; }
  // No records, size 0 × 0, enhanced.
  void Clear();
  // Raises EInvalidGraphic beyond the image limits.
  void SetSize(int width, int height);

  // Records the graphic's pixels stretched over the rectangle (pixels of
  // the picture frame).
  void StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic);

  std::unique_ptr<TGraphic> Clone() const override;
  // White, with each recorded bitmap drawn in order.
  std::unique_ptr<TBitmap> Rasterize() const override;
  // Enhanced: the EMF file (header, the records, end-of-file record). Else
  // the placeable WMF file (headers, window set-up, one META_STRETCHDIB a
  // bitmap, end-of-file record); raises EInvalidGraphic for a picture or
  // bitmap wider or taller than its 16-bit fields hold.
  std::vector<uint8_t> SaveToBytes() const override;
  // Raises EInvalidGraphic for data that is not a well-formed EMF file.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

 private:
  int width_ = 0;
  int height_ = 0;
  int recordCount_ = 0;        // records between header and end of file
  bool enhanced_ = true;
  std::vector<uint8_t> body_;  // those records as they are written
};

}  // namespace orv
