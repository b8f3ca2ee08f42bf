#pragma once

#include "GraphicsTypes.h"

namespace orv {

class TBitmap;

// Draws an elliptical arc the way GDI's Arc does: the ellipse fits the box
// (left, top)-(right, bottom); the arc runs counter-clockwise from where
// the ray from the centre towards (startX, startY) meets the ellipse to
// where the ray towards (endX, endY) meets it; equal directions draw the
// whole ellipse. The pen gives the colour and the line width; a clear pen
// draws nothing. Pixels outside the bitmap are dropped.
void PlotArc(TBitmap& bitmap, const TPen& pen, double left, double top, double right, double bottom,
             double startX, double startY, double endX, double endY);

}  // namespace orv
