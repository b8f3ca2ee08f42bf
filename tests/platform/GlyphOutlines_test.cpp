#include "GlyphOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(GlyphOutlines, FamilyExistsOnlyForTheExactName) {
  TGlyphOutlines glyphs;
  EXPECT_TRUE(glyphs.FamilyExists("Arial")) << "through its installed stand-in";
  EXPECT_TRUE(glyphs.FamilyExists("liberation serif"));
  EXPECT_FALSE(glyphs.FamilyExists("No Such Family Anywhere"));
}

TEST(GlyphOutlines, OutlinesAreInDesignUnitsAboveTheBaseline) {
  TGlyphOutlines glyphs;
  auto metrics = glyphs.Metrics("Arial", false, false);
  ASSERT_TRUE(metrics);
  EXPECT_GT(metrics->emHeight, 0);
  EXPECT_GT(metrics->cellAscent, metrics->emHeight / 2);
  const auto& points = glyphs.Outline("Arial", false, false, u'H').points;
  ASSERT_FALSE(points.empty());
  auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                         [](const TPointD& a, const TPointD& b) { return a.Y < b.Y; });
  EXPECT_NEAR(low->Y, 0, metrics->emHeight * 0.01) << "H sits on the baseline";
  EXPECT_GT(high->Y, metrics->emHeight * 0.6);
  EXPECT_LT(high->Y, metrics->cellAscent);
  EXPECT_TRUE(glyphs.Outline("Arial", false, false, u' ').points.empty()) << "a blank has no outline";
}

TEST(GlyphOutlines, ExtremePointsBoxEveryPointUnderTransformsThatKeepTheAxes) {
  // Mirrored, scaled by awkward fractions and moved: each coordinate still
  // maps in order, so the extremes alone must give the box of all points
  // to the last bit.
  const std::vector<TAffineMatrix> transforms = {
      {1, 0, 0, 1, 0, 0}, {0.0117, 0, 0, -0.0117, 312.7, 791.3}, {-1.0 / 3, 0, 0, 1.0 / 7, -1e-9, 1e9},
      {7.3e-5, 0, 0, 7.3e-5, 0.1, 0.2}, {0, 0, 0, 0, 5, 5}};
  auto box = [](const std::vector<TPointD>& points, const TAffineMatrix& m) {
    std::vector<double> edges{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const TPointD& p : points) {
      TPointD q = m.Apply(p.X, p.Y);
      edges = {std::min(edges[0], q.X), std::min(edges[1], q.Y), std::max(edges[2], q.X), std::max(edges[3], q.Y)};
    }
    return edges;
  };
  TGlyphOutlines glyphs;
  for (std::string family : {"Arial", "Times New Roman", "Courier New"})
    for (char16_t character : std::u16string(u"HgQ@&%8é")) {
      const TGlyphOutline& outline = glyphs.Outline(family, false, character == u'g', character);
      ASSERT_FALSE(outline.points.empty()) << family;
      for (const TAffineMatrix& m : transforms)
        EXPECT_EQ(box(outline.extremes, m), box(outline.points, m)) << family << " " << static_cast<int>(character);
    }
}

}  // namespace
}  // namespace orv
