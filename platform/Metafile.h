#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"

namespace orv {

// A metafile: a picture frame of a size in pixels at a resolution and a
// list of enhanced-metafile records, written by StretchDraw or by a
// TMetafileCanvas recording drawing calls. Playback draws the stretched
// bitmaps (EMR_STRETCHDIBITS) only; paths are kept and saved, not drawn.
// Saved as an enhanced metafile, or, when not Enhanced, as a placeable
// Windows metafile converted from the same records.
class TMetafile : public TGraphic {
 public:
  TMetafile();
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

  // The resolution the frame's size in millimetres is worked out at; the
  // screen's until set.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int pixelsPerInch);

  // Records the graphic's pixels stretched over the rectangle (pixels of
  // the picture frame).
  void StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic);
  // Appends one whole record (TMetafileCanvas); false, adding nothing, once
  // the record limits are reached.
  bool AppendRecord(std::span<const uint8_t> record);
  // Handles the records use, the reserved entry 0 included.
  void SetHandleCount(int count) { handleCount_ = count; }
  // The records between header and end of file, as saved.
  std::span<const uint8_t> Records() const { return body_; }

  std::unique_ptr<TGraphic> Clone() const override;
  // White, with each recorded bitmap drawn in order.
  std::unique_ptr<TBitmap> Rasterize() const override;
  // Enhanced: the EMF file (header, the records, end-of-file record). Else
  // the placeable WMF file converted from the records (WindowsMetafile.h);
  // raises EInvalidGraphic for a picture or bitmap wider or taller than its
  // 16-bit fields hold.
  std::vector<uint8_t> SaveToBytes() const override;
  // Raises EInvalidGraphic for data that is not a well-formed EMF file.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

 private:
  int width_ = 0;
  int height_ = 0;
  int recordCount_ = 0;        // records between header and end of file
  int handleCount_ = 1;
  int pixelsPerInch_;
  bool enhanced_ = true;
  std::vector<uint8_t> body_;  // those records as they are written
};

}  // namespace orv
