/*
 * Writes drawing shapes as RTF. WriteTo picks a form by kind: the shape instruction group from
 * Instructions, then the drawing-object result from DrawingObject, then the outline and fill
 * property groups; an arc instead becomes a positioned JPEG picture from ArcPicture. Points are
 * pixels, and every coordinate goes out through Twips. The shape identifier is drawn once in the
 * constructor and written as \shplid. The writers only read the stored points, pen, brush and
 * flags, so they may run in any order once the setters are done.
 */
#include "ovRTFShapes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ArcPlotter.h"
#include "Bitmap.h"
#include "CheckedMath.h"
#include "RandomSource.h"
#include "ovRTFShapeConsts.h"
#include "ovRTFUtils.h"

namespace orv {
namespace {

// Indexed by the TovShapeKind value, so its order must follow the enum's; the entry is written as
// the shapeType property.
constexpr std::array<int, 10> kShapeTypes = {20, 1, 2, 3, 0, 0, 19, 0, 0, 0};
constexpr int kMaxShapeId = 10000;

// Pen styles without a value here, solid among them, write 0.
int LineDashing(TPenStyle style) {
  switch (style) {
    case TPenStyle::psDash: return 1;
    case TPenStyle::psDot: return 2;
    case TPenStyle::psDashDot: return 3;
    default: return 0;
  }
}

std::string Line(std::string_view name, std::string_view value) {
  return ShapeProperty(name, value) + std::string(kCRLF);
}

std::string Line(std::string_view name, long long value) { return Line(name, std::to_string(value)); }

std::string Box(double x, double y, double width, double height) {
  return "\\dpx" + Twips(x) + "\\dpy" + Twips(y) + "\\dpxsize" + Twips(width) + "\\dpysize" + Twips(height);
}

}  // namespace

// Only dashing and colour follow the pen; line type and style are always 0, and the pen width is
// not written.
std::string LineProperties(const TPen& pen) {
  return Line("lineType", "0") + Line("lineStyle", "0") + Line("lineDashing", LineDashing(pen.Style)) +
         Line("lineColor", ColorToRGB(pen.Color));
}

std::string FillProperties(const TBrush& brush) { return Line("fillColor", ColorToRGB(brush.Color)) + Line("fillType", "0"); }

TovRTFShapes::TovRTFShapes(bool filled, bool headerFlag, TovShapeKind kind, TRandomSource& random)
    : kind_(kind), headerFlag_(headerFlag), filled_(filled), shapeId_(random.Random(kMaxShapeId)) {
  imageSettings_.OutputImageFormat = TovOutputImageFormat::ifJPEG;
}

// Each edge comes from the first point and moves outwards with the others.
// (A zero edge is an edge at zero, not a missing one: a shape touching the
// page's left or top border keeps its extent.)
TovRTFShapes::TBounds TovRTFShapes::Bounds(size_t count) const {
  count = std::min(count, points_.size());
  if (count == 0) return {};
  TBounds bounds{points_[0].X, points_[0].Y, points_[0].X, points_[0].Y};
  for (size_t i = 1; i < count; ++i) {
    bounds.Left = std::min(bounds.Left, points_[i].X);
    bounds.Top = std::min(bounds.Top, points_[i].Y);
    bounds.Right = std::max(bounds.Right, points_[i].X);
    bounds.Bottom = std::max(bounds.Bottom, points_[i].Y);
  }
  return bounds;
}

std::string TovRTFShapes::BoundsText(size_t count) const {
  TBounds b = Bounds(count);
  return "\\shpleft" + Twips(b.Left) + "\\shptop" + Twips(b.Top) + "\\shpright" + Twips(b.Right) + "\\shpbottom" +
         Twips(b.Bottom);
}

std::string TovRTFShapes::Geometry(bool withExtent) const {
  TBounds b = Bounds(points_.size());
  // The vertex list starts with 8 and the point count, then gives each point as an offset from the
  // bounds' top-left: points (10,5) and (3,8) give left 3, top 5 and vertices (7,0);(0,3).
  std::string vertices = "8;" + std::to_string(points_.size()) + ";";
  double right = 0, bottom = 0;
  for (const TovPoint& p : points_) {
    vertices += "(" + Twips(p.X - b.Left) + "," + Twips(p.Y - b.Top) + ");";
    right = std::max(right, p.X - b.Left);
    bottom = std::max(bottom, p.Y - b.Top);
  }
  // The extent is the largest offset, so for the example above geoRight is 7 and geoBottom is 3
  // pixels, each converted to twips.
  std::string text = withExtent ? Line("geoRight", PixelsToTwips(right)) + Line("geoBottom", PixelsToTwips(bottom)) : "";
  return text + Line("pVerticies", vertices);
}

std::string TovRTFShapes::Instructions() const {
  // A round rectangle's last point is its corner size, so it is left out of the bounds and three
  // points give bounds over the first two. The min keeps an empty list at 0 instead of wrapping.
  size_t boundsCount = kind_ == TovShapeKind::skRoundRect ? points_.size() - std::min<size_t>(points_.size(), 1)
                                                          : points_.size();
  std::string text = "{\\shp{\\*\\shpinst " + BoundsText(boundsCount) + std::string(kCRLF) +
                     (headerFlag_ ? "\\shpfhdr1" : "\\shpfhdr0") + "\\shplid" + std::to_string(shapeId_) +
                     "\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0\\shpbxpage\\shpbypage" +
                     Line("shapeType", kShapeTypes[static_cast<size_t>(kind_)]);
  switch (kind_) {
    case TovShapeKind::skLine:
    case TovShapeKind::skPolygon:
    case TovShapeKind::skPolyline: text += Geometry(true); break;
    case TovShapeKind::skRectangle:
    case TovShapeKind::skEllipse: text += Geometry(false); break;
    default: break;
  }
  // A fill here needs both the filled flag and a brush, while WriteTo adds a fill after the
  // drawing object whenever a brush is set.
  if (filled_ && brush_) text += FillProperties(*brush_);
  // The text ends inside an open \shprslt group; WriteTo appends the drawing-object result and the
  // closing braces.
  return text + LineProperties(pen_) + "{\\shprslt";
}

std::string TovRTFShapes::DrawingObject() const {
  if (kind_ == TovShapeKind::skPolygon || kind_ == TovShapeKind::skPolyline) {
    std::string text = std::string("{\\*\\do\\dobxpage\\dobypage") +
                       (kind_ == TovShapeKind::skPolygon ? "\\dppolygon" : "\\dppolyline") + "\\dppolycount" +
                       std::to_string(points_.size());
    double minX = points_.empty() ? 0 : points_[0].X, minY = points_.empty() ? 0 : points_[0].Y;
    double maxX = 0, maxY = 0;
    for (const TovPoint& p : points_) {
      minX = std::min(minX, p.X), minY = std::min(minY, p.Y);
      maxX = std::max(maxX, p.X), maxY = std::max(maxY, p.Y);
    }
    // Each point is written as an offset from the smallest coordinates, and the box spans from
    // those to the largest.
    for (const TovPoint& p : points_) text += "\\dpptx" + Twips(p.X - minX) + "\\dppty" + Twips(p.Y - minY);
    return text + Box(minX, minY, maxX - minX, maxY - minY);
  }
  static constexpr std::array<std::string_view, 4> kPrefixes = {
      "{\\*\\do\\dobxpage\\dobypage\\dpline", "{\\*\\do\\dobxpage\\dobypage\\dprect",
      "{\\*\\do\\dobxpage\\dobypage\\dprect\\dproundr", "{\\*\\do\\dobxpage\\dobypage\\dpellipse"};
  std::string text(kPrefixes[static_cast<size_t>(kind_)]);
  // With fewer than two points only the prefix is written, with no box. Otherwise the first point
  // is the origin and the second point's offset is the size, so (10,5) and (30,25) give 20 by 20.
  if (points_.size() < 2) return text;
  return text + Box(points_[0].X, points_[0].Y, points_[1].X - points_[0].X, points_[1].Y - points_[0].Y);
}

// The arc is not a shape type the drawing-object form has, so it is drawn
// into a picture that sits over the page at the arc's box.
std::string TovRTFShapes::ArcPicture() const {
  if (points_.size() < 4) return {};
  // The corners may come in either order, so left and top are the smaller coordinates and every
  // point is shifted by them into bitmap space. For example, (50,20) and (10,60) give left 10, top
  // 20 and a 40 by 40 bitmap.
  double left = std::min(points_[0].X, points_[1].X), top = std::min(points_[0].Y, points_[1].Y);
  int width = SaturateRound<int>(std::abs(points_[1].X - points_[0].X));
  int height = SaturateRound<int>(std::abs(points_[1].Y - points_[0].Y));
  if (width <= 0 || height <= 0) return {};  // nothing to see, and no JPEG of it
  TBitmap bitmap(width, height);
  bitmap.SetTransparent(true);
  PlotArc(bitmap, pen_, points_[0].X - left, points_[0].Y - top, points_[1].X - left, points_[1].Y - top,
          points_[2].X - left, points_[2].Y - top, points_[3].X - left, points_[3].Y - top);
  // The quality is whatever imageSettings_ holds, because the constructor sets only its output
  // format.
  std::vector<uint8_t> jpeg = BitmapToJPEG(bitmap, imageSettings_.JPEGQuality);
  return "{\\pard\\pvpg\\phpg\\posx" + Twips(left) + "\\posy" + Twips(top) + "\\overlay{\\pict\\jpegblip\\picw" +
         Twips(width) + "\\pich" + Twips(height) + "\\picbmp\\picbpp4 " + BytesToHex(jpeg) + "030000000000}\\par}";
}

std::string TovRTFShapes::WriteTo() {
  std::string text(kCRLF);
  switch (kind_) {
    case TovShapeKind::skLine:
      // A line takes no fill, even when a brush is set.
      return text + Instructions() + DrawingObject() + LineProperties(pen_) + "}" + "}}}";
    case TovShapeKind::skRectangle:
    case TovShapeKind::skRoundRect:
    case TovShapeKind::skEllipse:
    case TovShapeKind::skPolygon:
    case TovShapeKind::skPolyline:
      text += Instructions() + DrawingObject() + LineProperties(pen_);
      if (brush_) text += FillProperties(*brush_);
      return "{\\lang1024 " + text + "}}" + "}}}";
    // An arc with fewer than four points or an empty box writes only CR LF.
    case TovShapeKind::skArc: return text + ArcPicture();
    default: return {};
  }
}

}  // namespace orv
