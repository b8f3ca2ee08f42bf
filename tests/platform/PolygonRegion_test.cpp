/*
 * Checks which points a TPolygonPath holds under the winding and alternate fill rules, and that a
 * TPolygonRegion starts out holding every point and, after each Intersect, holds only points
 * inside every path given.
 */
#include "PolygonRegion.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// Two nested squares drawn the same way round: the winding rule fills the
// hole, the alternate rule leaves it empty.
TPolygonPath NestedSquares(TFillRule rule) {
  TPolygonPath path(rule);
  path.AddRectangle(0, 0, 10, 10);
  path.AddRectangle(3, 3, 4, 4);
  return path;
}

TEST(PolygonRegion, FillRulesDecideNestedFigures) {
  struct {
    TFillRule rule;
    double x, y;
    bool inside;
    const char* why;
  } cases[] = {
      {TFillRule::Winding, 5, 5, true, "hole counts twice under winding"},
      {TFillRule::Alternate, 5, 5, false, "hole is empty under alternate"},
      {TFillRule::Alternate, 1, 1, true, "between the squares"},
      {TFillRule::Winding, 11, 5, false, "outside both"},
  };
  for (const auto& c : cases) EXPECT_EQ(NestedSquares(c.rule).Contains(c.x, c.y), c.inside) << c.why;
}

TEST(PolygonRegion, IntersectionNeedsEveryPartAndCurvesAreFlattened) {
  TPolygonRegion region;
  EXPECT_TRUE(region.Contains(1e6, -1e6)) << "no clip yet";
  TPolygonPath page(TFillRule::Alternate);
  page.AddRectangle(0, 0, 100, 100);
  region.Intersect(page);
  TPolygonPath bump(TFillRule::Winding);
  bump.StartFigure();
  bump.AddLine({0, 0}, {40, 0});
  // The curve bulges to about x 20, y 30 at its middle, so (39, 39) lies inside its control
  // polygon but outside the figure; that point is excluded only if the curve itself bounds the
  // region.
  bump.AddBezier({40, 0}, {40, 40}, {0, 40}, {0, 0});
  region.Intersect(bump);
  EXPECT_TRUE(region.Contains(10, 10));
  EXPECT_FALSE(region.Contains(39, 39)) << "outside the curve's bulge";
  EXPECT_FALSE(region.Contains(-5, 5)) << "outside the page";
}

}  // namespace
}  // namespace orv
