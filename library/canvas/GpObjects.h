#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "GpPixels.h"
#include "PdxCairo.h"

namespace orv {
class TStream;
}

// The objects of our GDI+ stand-in that a graphics draws, and the recorder
// a graphics over a metafile draws them into. The recorders need these and
// not the flat API that makes them.
namespace orv::pdx {

enum class TGpFillMode : int32_t { Alternate = 0, Winding = 1 };
enum class TGpLineJoin : int32_t { Miter = 0, Bevel = 1, Round = 2 };
enum class TGpLineCap : int32_t { Flat = 0, Square = 1, Round = 2 };
enum class TGpCombineMode : int32_t { Replace = 0, Intersect = 1 };
// GDI+ colour: alpha in the top byte, then red, green, blue.
using TGpArgb = uint32_t;

struct TGpPointF {
  float X = 0;
  float Y = 0;
  bool operator==(const TGpPointF&) const = default;
};

// A figure list with the points and point types GDI+ keeps, so that point
// counts match: a segment that starts where the figure stands adds no point
// for its start.
class TGpPath {
 public:
  enum class TPointType : uint8_t { Start = 0, Line = 1, Bezier = 3 };
  struct TPoint {
    TGpPointF At;
    TPointType Type;
    bool ClosesFigure;
  };

  explicit TGpPath(TGpFillMode mode) : fillMode_(mode) {}

  TGpFillMode FillMode() const { return fillMode_; }
  void SetFillMode(TGpFillMode mode) { fillMode_ = mode; }
  void StartFigure() { newFigure_ = true; }
  void AddSegment(std::span<const TGpPointF> points, TPointType type);
  void CloseFigure();
  const std::vector<TPoint>& Points() const { return points_; }
  // Appends the figures to the context's path.
  void AppendTo(cairo_t* context) const;
  // The same points, kinds and fill mode: drawn or clipped alike.
  bool SameShape(const TGpPath& other) const;

 private:
  std::vector<TPoint> points_;
  TGpFillMode fillMode_;
  bool newFigure_ = true;
};

struct TGpPen {
  TGpArgb Color = 0;
  float Width = 1;
  std::vector<float> DashArray;  // multiples of the width; empty: solid
  float DashOffset = 0;          // a multiple of the width
  TGpLineJoin Join = TGpLineJoin::Miter;
  TGpLineCap StartCap = TGpLineCap::Flat;
  TGpLineCap EndCap = TGpLineCap::Flat;
  float MiterLimit = 10;
};

struct TGpBrush {
  TGpArgb Color = 0;
};

// The clip as the paths intersected to make it; none is no clip.
struct TGpRegion {
  std::vector<TGpPath> Paths;
};

// A decoded picture. Loading reads BMP, PNG, JPEG and TIFF.
struct TGpImage {
  TGpPixels Pixels;
};

// Colour keys: pixels whose red, green and blue each lie between the low
// and high key are drawn transparent. Opacity scales every pixel's alpha
// (GDI+ scales it with a colour matrix, which the stand-in keeps as this
// one factor).
struct TGpImageAttributes {
  bool KeyEnabled = false;
  TGpArgb KeyLow = 0;
  TGpArgb KeyHigh = 0;
  double Opacity = 1;
};

// What a graphics over a metafile does instead of drawing: each painting
// call becomes records. Implementations never throw.
class TGpRecorder {
 public:
  virtual ~TGpRecorder() = default;
  virtual void FillPath(const TGpBrush& brush, const TGpPath& path) = 0;
  virtual void DrawPath(const TGpPen& pen, const TGpPath& path) = 0;
  // The clip made of the region's paths, replacing or intersecting it.
  virtual void SetClip(const TGpRegion& region, TGpCombineMode mode) = 0;
  // The source rectangle of the image onto the parallelogram of three
  // points (upper-left, upper-right, lower-left corners).
  virtual void DrawImage(const TGpImage& image, std::span<const TGpPointF> points, double sx, double sy, double sw,
                         double sh, const TGpImageAttributes* attributes) = 0;
};

// A GDI+ metafile recorded into a stream (not owned): the frame in pixels.
struct TGpMetafile {
  TStream* Stream = nullptr;
  int Width = 0;
  int Height = 0;
};

}  // namespace orv::pdx
