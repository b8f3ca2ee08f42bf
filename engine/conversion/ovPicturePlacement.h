#pragma once

#include <cstdint>
#include <memory>

#include "AffineMatrix.h"
#include "ovConvUtils.h"

namespace orv {

class TBitmap;
class TGraphic;
class TovPDMatrix;

// Where a picture stands on a page and which way its pixels face there:
// image space's unit square through the CTM (device pixels, y up, on a page
// pageHeight device pixels high, its /Rotate included). A picture turned by
// quarter turns, flipped or mirrored fills its box with its pixels turned
// alike; one turned by another angle or skewed keeps the box it spans and is
// drawn turned inside it, with white (or clear, where the picture has an
// alpha channel) around it, which the RTF writer's PNG shows as see-through.
class TovPicturePlacement {
 public:
  TovPicturePlacement(const TovPDMatrix& ctm, double pageHeight);
  // A picture that fills box (device pixels, y down from the page's top) upright.
  static TovPicturePlacement Filling(const TovRect& box);

  // This placement moved by an affine map of device pixels, y down.
  TovPicturePlacement Through(const TAffineMatrix& map) const;

  // The box in points from the page's top-left corner.
  TovRect Box(double pixelsPerPoint) const;
  // The picture as it faces on the page (nullptr stays nullptr). A picture
  // drawn anew inside its box (a skew) keeps its own density over the box,
  // and takes at most pixelsLeft, which are deducted; with none to spare it
  // stays upright. Pixels are moved or
  // sampled once each: the cost follows the pixels kept. Raises as decoding
  // the picture does.
  std::unique_ptr<TGraphic> Shown(std::unique_ptr<TGraphic> picture, uint64_t& pixelsLeft) const;

 private:
  enum class TFacing : uint8_t { Upright, Turned, Skewed };

  TovPicturePlacement(TPointD origin, TPointD across, TPointD down);

  std::unique_ptr<TBitmap> Turned(const TBitmap& source) const;
  std::unique_ptr<TBitmap> Skewed(const TBitmap& source, uint64_t& pixelsLeft) const;
  // Fills shown, which spans the box, with the source's pixels where the
  // picture reaches and the clear around it elsewhere; det is the
  // determinant of the picture's edges.
  void Resample(const TBitmap& source, TBitmap& shown, double det) const;

  // In device pixels, y down from the page's top: the image's top-left
  // corner and the vectors of its top edge (left to right) and left edge
  // (top to bottom).
  TPointD origin_;
  TPointD across_;
  TPointD down_;
  TFacing facing_ = TFacing::Upright;
  // For a turned picture: whether the page's columns run along the
  // picture's rows, and whether the page's columns or rows run backwards.
  bool swapsAxes_ = false;
  bool columnsReversed_ = false;
  bool rowsReversed_ = false;
};

}  // namespace orv
