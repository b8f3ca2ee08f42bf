/*
 * Plays the same GDI+ recorder calls into a GDI-style metafile canvas. Each path becomes a
 * BeginPath/EndPath bracket that is then filled, stroked or selected as clip. Colours lose their
 * alpha, and only wholly transparent brushes and pens are skipped. An image whose destination is
 * axis-aligned or a quarter turn becomes one opaque bitmap stretched into it. Any other
 * parallelogram is sampled here into a picture and a mask clipped to the frame. Image attributes
 * are ignored, and every image is composited over white.
 */
#include "GpMetafileDCRecorder.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "CheckedMath.h"
#include "MetafileCanvas.h"

namespace orv::pdx {
namespace {

// Device coordinates within 0.001 of each other count as lying on one axis line.
constexpr double kAxisTolerance = 1e-3;

// A value not named falls through to Flat, just as Flat does; Join likewise falls back to Miter.
TMetafileLineCap Cap(TGpLineCap cap) {
  switch (cap) {
    case TGpLineCap::Square: return TMetafileLineCap::Square;
    case TGpLineCap::Round: return TMetafileLineCap::Round;
    case TGpLineCap::Flat: break;
  }
  return TMetafileLineCap::Flat;
}

TMetafileLineJoin Join(TGpLineJoin join) {
  switch (join) {
    case TGpLineJoin::Bevel: return TMetafileLineJoin::Bevel;
    case TGpLineJoin::Round: return TMetafileLineJoin::Round;
    case TGpLineJoin::Miter: break;
  }
  return TMetafileLineJoin::Miter;
}

// Alpha is dropped and the low 24 bits are kept, in the byte order ColorFromArgb gives.
uint32_t ColorRef(TGpArgb argb) { return static_cast<uint32_t>(ColorFromArgb(argb)) & 0xFFFFFF; }
// Only alpha 0 counts, so a half-transparent colour is still drawn fully opaque.
bool Invisible(TGpArgb argb) { return (argb >> 24) == 0; }

// Blends a channel over white with rounding: channel 0 at alpha 128 gives (0 + 255·127 + 127) /
// 255 = 127.
uint8_t OverWhite(uint32_t argb, int shift) {
  const uint32_t alpha = argb >> 24, channel = (argb >> shift) & 0xFF;
  return static_cast<uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The ARGB red byte (bits 16–23) lands in the low byte of the result and blue in bits 16–23.
TColor ColorOverWhite(uint32_t argb) { return OverWhite(argb, 16) | OverWhite(argb, 8) << 8 | OverWhite(argb, 0) << 16; }

// Where device points fall in a parallelogram: (0, 0) at its first corner,
// (1, 0) at the second, (0, 1) at the third.
class TParallelogram {
 public:
  // Reads points[0..2]: the only caller, PutSlantedImage, is reached after DrawImage checks for
  // exactly three points.
  explicit TParallelogram(std::span<const TGpPointF> points)
      : x_(points[0].X), y_(points[0].Y), ax_(points[1].X - x_), ay_(points[1].Y - y_), bx_(points[2].X - x_),
        by_(points[2].Y - y_), det_(ax_ * by_ - ay_ * bx_) {}

  // The negated comparison also counts a NaN determinant as flat.
  bool Flat() const { return !(std::fabs(det_) > 1e-9); }
  // Inverts the 2×2 edge matrix by Cramer's rule. With corners (0,0), (10,0), (0,20) the
  // determinant is 200, and (5,10) gives (100/200, 100/200) = (0.5, 0.5).
  std::pair<double, double> At(double x, double y) const {
    x -= x_, y -= y_;
    return {(x * by_ - y * bx_) / det_, (ax_ * y - ay_ * x) / det_};
  }
  // The upright box around it, whole pixels.
  std::array<double, 4> Bounds() const {
    // The fourth corner is the first plus both edges.
    const double xs[] = {x_, x_ + ax_, x_ + bx_, x_ + ax_ + bx_}, ys[] = {y_, y_ + ay_, y_ + by_, y_ + ay_ + by_};
    return {std::floor(*std::min_element(xs, xs + 4)), std::floor(*std::min_element(ys, ys + 4)),
            std::ceil(*std::max_element(xs, xs + 4)), std::ceil(*std::max_element(ys, ys + 4))};
  }

 private:
  double x_, y_, ax_, ay_, bx_, by_, det_;
};

}  // namespace

// Rounds the source rectangle and clamps it into the pixels, so sx = -3 starts at column 0. An
// empty rectangle or a too-short ARGB buffer gives a default bitmap. When turned, the result is
// transposed: source (x, y) goes to (y, x), with width and height swapped.
TBitmap OpaqueBitmap(const TGpPixels& pixels, double sx, double sy, double sw, double sh, bool turned) {
  const int left = std::clamp(static_cast<int>(std::lround(sx)), 0, pixels.Width);
  const int top = std::clamp(static_cast<int>(std::lround(sy)), 0, pixels.Height);
  const int right = std::clamp(static_cast<int>(std::lround(sx + sw)), left, pixels.Width);
  const int bottom = std::clamp(static_cast<int>(std::lround(sy + sh)), top, pixels.Height);
  const int w = right - left, h = bottom - top;
  if (w == 0 || h == 0 || pixels.Argb.size() < static_cast<size_t>(pixels.Width) * pixels.Height) return {};
  TBitmap bitmap(turned ? h : w, turned ? w : h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t argb = pixels.Argb[static_cast<size_t>(top + y) * pixels.Width + left + x];
      if (turned) bitmap.SetPixel(y, x, ColorOverWhite(argb));
      else bitmap.SetPixel(x, y, ColorOverWhite(argb));
    }
  return bitmap;
}

// Each device pixel of the frame-clipped bounding box is mapped through its centre into the
// parallelogram. Centres inside take the source pixel and a black mask pixel, and the others are
// left as created. A flat shape, empty pixels or an empty box give an empty result.
TMaskedPicture MaskedPicture(const TGpPixels& pixels, std::span<const TGpPointF> points, double sx, double sy,
                             double sw, double sh, int frameWidth, int frameHeight) {
  const TParallelogram shape(points);
  if (shape.Flat() || pixels.Width <= 0 || pixels.Height <= 0 ||
      pixels.Argb.size() < static_cast<size_t>(pixels.Width) * pixels.Height)
    return {};
  const auto [left, top, right, bottom] = shape.Bounds();
  TMaskedPicture masked;
  // Saturating: a clamp keeps a NaN corner, which no cast may take.
  masked.Left = SaturateCast<int>(std::clamp(left, 0.0, double(frameWidth)));
  masked.Top = SaturateCast<int>(std::clamp(top, 0.0, double(frameHeight)));
  // A box wholly outside the frame clamps to zero width or height and returns empty.
  const int w = SaturateCast<int>(std::clamp(right, 0.0, double(frameWidth))) - masked.Left;
  const int h = SaturateCast<int>(std::clamp(bottom, 0.0, double(frameHeight))) - masked.Top;
  if (w <= 0 || h <= 0) return {};
  masked.Picture = TBitmap(w, h, TPixelFormat::pf24bit, TBitmapFill::Zero);
  masked.Mask = TBitmap(w, h);
  // Within the pixels whatever the rectangle (a NaN gives the first).
  const auto sample = [](double t, double from, double extent, int size) {
    const double at = std::floor(from + t * extent);
    return at >= 0 ? static_cast<int>(std::min(at, size - 1.0)) : 0;
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto [u, v] = shape.At(masked.Left + x + 0.5, masked.Top + y + 0.5);
      // Half-open ranges: centres on the far edges are left out, and so is a NaN coordinate.
      if (!(u >= 0 && u < 1 && v >= 0 && v < 1)) continue;
      // v picks the row through sy and sh; u picks the column through sx and sw.
      const size_t at = static_cast<size_t>(sample(v, sy, sh, pixels.Height)) * pixels.Width +
                        sample(u, sx, sw, pixels.Width);
      masked.Picture.SetPixel(x, y, ColorOverWhite(pixels.Argb[at]));
      masked.Mask.SetPixel(x, y, clBlack);
    }
  return masked;
}

// A Bezier point takes the next two points with it; one without two points after it is drawn as a
// line. ClosesFigure is read from the last point consumed.
void TGpMetafileDCRecorder::PutPath(const TGpPath& path) {
  canvas_.BeginPath();
  const auto& points = path.Points();
  for (size_t i = 0; i < points.size(); ++i) {
    const TGpPath::TPoint& p = points[i];
    if (p.Type == TGpPath::TPointType::Start) {
      canvas_.MoveTo(p.At.X, p.At.Y);
    } else if (p.Type == TGpPath::TPointType::Bezier && i + 2 < points.size()) {
      canvas_.PolyBezierTo(p.At.X, p.At.Y, points[i + 1].At.X, points[i + 1].At.Y, points[i + 2].At.X,
                           points[i + 2].At.Y);
      i += 2;
    } else {
      canvas_.LineTo(p.At.X, p.At.Y);
    }
    if (points[i].ClosesFigure) canvas_.CloseFigure();
  }
  canvas_.EndPath();
}

void TGpMetafileDCRecorder::FillPath(const TGpBrush& brush, const TGpPath& path) {
  if (Invisible(brush.Color)) return;
  canvas_.SetFillMode(path.FillMode() == TGpFillMode::Winding ? TMetafileFillMode::Winding
                                                               : TMetafileFillMode::Alternate);
  // A null pen keeps the fill from drawing an outline.
  canvas_.SetNullPen();
  canvas_.SetBrush(ColorRef(brush.Color));
  PutPath(path);
  canvas_.FillPath();
}

void TGpMetafileDCRecorder::DrawPath(const TGpPen& pen, const TGpPath& path) {
  if (Invisible(pen.Color)) return;
  TMetafilePen gdiPen;
  gdiPen.Color = ColorRef(pen.Color);
  gdiPen.Width = pen.Width;
  // Dash lengths are in units of the pen width: width 2 and dash 3 give 6. A width of zero or less
  // uses 1 pixel.
  const double unit = pen.Width > 0 ? pen.Width : 1.0;
  for (const float dash : pen.DashArray) gdiPen.Dashes.push_back(dash * unit);
  // Only the end cap is carried over; GDI pens here take one cap for both ends.
  gdiPen.Cap = Cap(pen.EndCap);
  gdiPen.Join = Join(pen.Join);
  gdiPen.MiterLimit = pen.MiterLimit;
  canvas_.SetPen(gdiPen);
  canvas_.SetNullBrush();
  PutPath(path);
  canvas_.StrokePath();
}

void TGpMetafileDCRecorder::SetClip(const TGpRegion& region, TGpCombineMode mode) {
  if (mode == TGpCombineMode::Replace) canvas_.ResetClip();
  for (const TGpPath& path : region.Paths) {
    // Each path is selected with its own fill mode.
    canvas_.SetFillMode(path.FillMode() == TGpFillMode::Winding ? TMetafileFillMode::Winding
                                                                 : TMetafileFillMode::Alternate);
    PutPath(path);
    canvas_.SelectClipPath();
  }
}

void TGpMetafileDCRecorder::DrawImage(const TGpImage& image, std::span<const TGpPointF> points, double sx,
                                      double sy, double sw, double sh, const TGpImageAttributes*) {
  // Anything other than exactly three destination points draws nothing.
  if (points.size() != 3) return;
  const TGpPointF &p1 = points[0], &p2 = points[1], &p3 = points[2];
  const auto near = [](double a, double b) { return std::fabs(a - b) < kAxisTolerance; };
  // Upright means p2 is level with p1 and p3 is straight above or below it; turned means the
  // reverse. Mirrored rectangles count too and reach StretchDraw with negative extents.
  const bool upright = near(p2.Y, p1.Y) && near(p3.X, p1.X);
  const bool turned = !upright && near(p2.X, p1.X) && near(p3.Y, p1.Y);
  if (!upright && !turned) return PutSlantedImage(image.Pixels, points, sx, sy, sw, sh);
  TBitmap bitmap;
  try {
    bitmap = OpaqueBitmap(image.Pixels, sx, sy, sw, sh, turned);
  } catch (const std::exception&) {
    return;  // beyond the bitmap limits
  }
  if (upright) canvas_.StretchDraw(p1.X, p1.Y, p2.X - p1.X, p3.Y - p1.Y, bitmap);
  else canvas_.StretchDraw(p1.X, p1.Y, p3.X - p1.X, p2.Y - p1.Y, bitmap);
}

void TGpMetafileDCRecorder::PutSlantedImage(const TGpPixels& pixels, std::span<const TGpPointF> points, double sx,
                                            double sy, double sw, double sh) {
  TMaskedPicture masked;
  try {
    masked = MaskedPicture(pixels, points, sx, sy, sw, sh, canvas_.FrameWidth(), canvas_.FrameHeight());
  } catch (const std::exception&) {
    return;  // beyond the bitmap limits
  }
  // The picture is drawn at its own size at the box's corner, so its pixels meet device pixels one
  // to one.
  canvas_.StretchDrawMasked(masked.Left, masked.Top, masked.Mask.Width(), masked.Mask.Height(), masked.Mask,
                            masked.Picture);
}

}  // namespace orv::pdx
