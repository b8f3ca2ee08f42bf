/*
 * Tests PlotArc, which draws part of the ellipse inscribed in a box onto a TBitmap. The arc runs
 * counter-clockwise from the direction of a start point to the direction of an end point, both
 * seen from the box centre. Results are judged by counting non-white pixels in regions of the
 * bitmap, so each fresh bitmap must start all white.
 */
#include "ArcPlotter.h"

#include <gtest/gtest.h>

#include "Bitmap.h"

namespace orv {
namespace {

// Counts pixels other than white in the half-open box [left, right) × [top, bottom), so the right
// and bottom edges are excluded.
int CountInk(const TBitmap& bitmap, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += bitmap.Pixel(x, y) != clWhite;
  return count;
}

// Start and end points give only directions from the centre. The last case ends at (80, 20),
// outside the box but on the same ray as its start, and that gives the whole ellipse.
TEST(ArcPlotter, ArcRunsCounterClockwiseFromStartToEnd) {
  struct Case {
    double startX, startY, endX, endY;
    bool topRight, topLeft, bottomLeft, bottomRight;
    const char* why;
  };
  // Box 0..40 × 0..40, centre (20, 20).
  const Case cases[] = {
      {40, 20, 20, 0, true, false, false, false, "east to north: the top-right quarter"},
      {20, 0, 40, 20, false, true, true, true, "north to east: the other three quarters"},
      {0, 20, 40, 20, false, false, true, true, "west to east: the lower half"},
      {40, 20, 80, 20, true, true, true, true, "same direction: the whole ellipse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TBitmap bitmap(41, 41);
    PlotArc(bitmap, TPen{clBlack, 1, TPenStyle::psSolid}, 0, 0, 40, 40, c.startX, c.startY, c.endX, c.endY);
    // Quarters without the axes, where neighbouring quarters meet.
    EXPECT_EQ(CountInk(bitmap, 22, 0, 41, 18) > 0, c.topRight);
    EXPECT_EQ(CountInk(bitmap, 0, 0, 18, 18) > 0, c.topLeft);
    EXPECT_EQ(CountInk(bitmap, 0, 22, 18, 41) > 0, c.bottomLeft);
    EXPECT_EQ(CountInk(bitmap, 22, 22, 41, 41) > 0, c.bottomRight);
  }
}

// Start and end are both at (40, 20), so each call draws the full ellipse and the ink totals
// compare widths: the 5-pixel pen must ink more than three times the pixels of the 1-pixel pen.
TEST(ArcPlotter, PenGivesColourAndWidthAndAClearPenDrawsNothing) {
  TBitmap thin(41, 41), thick(41, 41), clear(41, 41);
  PlotArc(thin, TPen{clRed, 1, TPenStyle::psSolid}, 0, 0, 40, 40, 40, 20, 40, 20);
  PlotArc(thick, TPen{clRed, 5, TPenStyle::psSolid}, 0, 0, 40, 40, 40, 20, 40, 20);
  PlotArc(clear, TPen{clRed, 5, TPenStyle::psClear}, 0, 0, 40, 40, 40, 20, 40, 20);
  // (20, 0) is the top of the ellipse, so any visible pen colours it.
  EXPECT_EQ(thin.Pixel(20, 0), clRed);
  EXPECT_GT(CountInk(thick, 0, 0, 41, 41), 3 * CountInk(thin, 0, 0, 41, 41));
  EXPECT_EQ(CountInk(clear, 0, 0, 41, 41), 0);
  EXPECT_EQ(thin.Pixel(20, 20), clWhite);  // the centre stays empty
}

}  // namespace
}  // namespace orv
