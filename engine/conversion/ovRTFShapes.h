#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "GraphicsTypes.h"
#include "ovConvUtils.h"
#include "ovRTFElement.h"
#include "ovWriterClasses.h"

namespace orv {

class TRandomSource;

enum class TovShapeKind : uint8_t {
  skLine, skRectangle, skRoundRect, skEllipse, skPolygon, skPolyline, skArc, skChord, skPie, skPolyBezier
};

// The property groups of a shape's outline: line type, style, dashing and
// colour, each followed by CR LF.
std::string LineProperties(const TPen& pen);
// The fill colour and fill type groups, each followed by CR LF.
std::string FillProperties(const TBrush& brush);

// A drawing shape, written as an RTF shape group with the drawing-object
// form as its result; an arc becomes a positioned JPEG picture. Points are
// screen pixels. Line, rectangle and ellipse take two points (corners or
// bounding box), a round rectangle three (corners, then corner size), an
// arc four (box corners, start point, end point); chords, pies and
// poly-Béziers write nothing.
class TovRTFShapes : public TovRTFElement {
 public:
  // Draws the shape identifier (0 to 9999) from random.
  TovRTFShapes(bool filled, bool headerFlag, TovShapeKind kind, TRandomSource& random);

  uint8_t GetElementType() const override { return 8; }
  void SetPoints(std::span<const TovPoint> points) { points_.assign(points.begin(), points.end()); }
  void SetPen(const TPen& pen) { pen_ = pen; }
  // Only filled shapes write a fill; the writer hands them its brush.
  void SetBrush(const TBrush& brush) { brush_ = brush; }
  int ShapeId() const { return shapeId_; }

  std::string WriteTo() override;

 private:
  struct TBounds {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
  };

  TBounds Bounds(size_t count) const;
  std::string BoundsText(size_t count) const;
  std::string Geometry(bool withExtent) const;
  std::string Instructions() const;
  std::string DrawingObject() const;
  std::string ArcPicture() const;

  TovShapeKind kind_;
  std::optional<TBrush> brush_;
  TPen pen_;
  TovPoints points_;
  TovImageSettings imageSettings_;
  bool headerFlag_;
  bool filled_;
  int shapeId_;
};

}  // namespace orv
