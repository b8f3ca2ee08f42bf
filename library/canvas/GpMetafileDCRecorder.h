#pragma once

#include "Bitmap.h"
#include "GpObjects.h"

namespace orv {
class TMetafileCanvas;
}

namespace orv::pdx {

// GDI+ drawing on a metafile device context: as GDI+ plays its calls into
// GDI there, each becomes GDI records (paths, pens, brushes, clip paths,
// stretched bitmaps). What GDI cannot record is left out: opacity (an
// invisible colour draws nothing, any other is opaque), dash offsets and
// colour keys. An image neither upright nor turned by a right angle is
// drawn at the frame's pixels into its upright bounding box, masked.
class TGpMetafileDCRecorder : public TGpRecorder {
 public:
  explicit TGpMetafileDCRecorder(TMetafileCanvas& canvas) : canvas_(canvas) {}

  void FillPath(const TGpBrush& brush, const TGpPath& path) override;
  void DrawPath(const TGpPen& pen, const TGpPath& path) override;
  void SetClip(const TGpRegion& region, TGpCombineMode mode) override;
  void DrawImage(const TGpImage& image, std::span<const TGpPointF> points, double sx, double sy, double sw,
                 double sh, const TGpImageAttributes* attributes) override;

 private:
  void PutPath(const TGpPath& path);
  void PutSlantedImage(const TGpPixels& pixels, std::span<const TGpPointF> points, double sx, double sy, double sw,
                       double sh);

  TMetafileCanvas& canvas_;
};

// The source rectangle of the pixels as an opaque bitmap (transparent
// pixels over white); turned makes its columns the rows. Empty when the
// rectangle holds no pixel.
TBitmap OpaqueBitmap(const TGpPixels& pixels, double sx, double sy, double sw, double sh, bool turned);

// The source rectangle of the pixels mapped onto the parallelogram of
// points (upper-left, upper-right, lower-left corners), sampled at the
// pixels of its upright bounding box within the frame: the picture (opaque
// as OpaqueBitmap's, black around it) and its mask (black on it, white
// around). Empty bitmaps when nothing of it lies in the frame.
struct TMaskedPicture {
  int Left = 0, Top = 0;
  TBitmap Picture, Mask;
};
TMaskedPicture MaskedPicture(const TGpPixels& pixels, std::span<const TGpPointF> points, double sx, double sy,
                             double sw, double sh, int frameWidth, int frameHeight);

}  // namespace orv::pdx
