#pragma once

#include "GpObjects.h"

namespace orv {
class TBitmap;
class TMetafileCanvas;
}

namespace orv::pdx {

// GDI+ drawing on a metafile device context: as GDI+ plays its calls into
// GDI there, each becomes GDI records (paths, pens, brushes, clip paths,
// stretched bitmaps). What GDI cannot record is left out: opacity (an
// invisible colour draws nothing, any other is opaque), dash offsets,
// colour keys, and images that are neither upright nor turned by a right
// angle.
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

  TMetafileCanvas& canvas_;
};

// The source rectangle of the pixels as an opaque bitmap (transparent
// pixels over white); turned makes its columns the rows. Empty when the
// rectangle holds no pixel.
TBitmap OpaqueBitmap(const TGpPixels& pixels, double sx, double sy, double sw, double sh, bool turned);

}  // namespace orv::pdx
