/*
 * Tests how TovPDPath builds its subpaths from move, line, curve and close calls: point and
 * segment counts, which points are curve control points, how out-of-range indexes behave, that
 * segments with no current point are dropped, and that Clone copies rather than shares.
 */
#include "PDPath.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct PathShape {
  int32_t points;
  int32_t segments;
  bool closed;
};

PathShape ShapeOf(const TovPDPath& path) {
  const TovPDSubPath* sub = path.GetSubPath(0);
  return {sub->GetPointCount(), sub->GetSegmentCount(), sub->IsClosed()};
}

TEST(PDPath, SubPathsCountPointsAndSegments) {
  TovPDPath moves;
  moves.MoveTo(10, 10);
  // Two MoveTo calls in a row leave one subpath that starts at the second point (x 20), so the
  // first move adds nothing.
  moves.MoveTo(20, 20);
  moves.LineTo(30, 30);
  EXPECT_EQ(moves.GetSubPathCount(), 1);
  EXPECT_EQ(moves.GetSubPath(0)->GetX(0), 20);
  EXPECT_EQ(ShapeOf(moves).segments, 1);

  TovPDPath moveClose;
  moveClose.MoveTo(1, 1);
  moveClose.Close();
  // A lone point that is closed still counts as one point and one segment, and it is marked
  // closed.
  auto shape = ShapeOf(moveClose);
  EXPECT_EQ(shape.points, 1);
  EXPECT_EQ(shape.segments, 1);
  EXPECT_TRUE(shape.closed);

  TovPDPath triangle;
  triangle.MoveTo(0, 0);
  triangle.LineTo(10, 0);
  triangle.LineTo(0, 10);
  triangle.Close();
  shape = ShapeOf(triangle);
  // Two lines plus the closing segment make 3 segments over 4 points.
  EXPECT_EQ(shape.points, 4);
  EXPECT_EQ(shape.segments, 3);
  EXPECT_EQ(triangle.GetLastX(), 0);

  TovPDPath curve;
  curve.MoveTo(0, 0);
  curve.CurveTo(1, 1, 2, 2, 3, 3);
  const TovPDSubPath* sub = curve.GetSubPath(0);
  EXPECT_FALSE(sub->IsCurvePoint(0));
  EXPECT_TRUE(sub->IsCurvePoint(1));
  EXPECT_TRUE(sub->IsCurvePoint(2));
  EXPECT_FALSE(sub->IsCurvePoint(3));
  // An index past the end yields the last point's x, 3, and reports no curve point.
  EXPECT_EQ(sub->GetX(100), 3);
  EXPECT_FALSE(sub->IsCurvePoint(100));
}

TEST(PDPath, SegmentWithoutStartIsDropped) {
  TovPDPath path;
  // With no MoveTo yet, lines, curves and close are all ignored, so no path exists until the first
  // move.
  path.LineTo(1, 1);
  path.CurveTo(1, 2, 3, 4, 5, 6);
  path.Close();
  EXPECT_FALSE(path.HasPath());
  path.MoveTo(7, 8);
  path.LineTo(9, 9);
  ASSERT_EQ(path.GetSubPathCount(), 1);
  EXPECT_EQ(path.GetSubPath(0)->GetPointCount(), 2);
}

TEST(PDPath, CloneIsDeep) {
  TovPDPath path;
  path.MoveTo(0, 0);
  path.LineTo(5, 5);
  auto copy = path.Clone();
  path.LineTo(9, 9);
  EXPECT_EQ(copy->GetSubPath(0)->GetPointCount(), 2);
}

}  // namespace
}  // namespace orv
