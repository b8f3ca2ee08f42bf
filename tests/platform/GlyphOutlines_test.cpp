#include "GlyphOutlines.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  auto points = glyphs.OutlinePoints("Arial", false, false, u'H');
  ASSERT_FALSE(points.empty());
  auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                         [](const TPointD& a, const TPointD& b) { return a.Y < b.Y; });
  EXPECT_NEAR(low->Y, 0, metrics->emHeight * 0.01) << "H sits on the baseline";
  EXPECT_GT(high->Y, metrics->emHeight * 0.6);
  EXPECT_LT(high->Y, metrics->cellAscent);
  EXPECT_TRUE(glyphs.OutlinePoints("Arial", false, false, u' ').empty()) << "a blank has no outline";
}

}  // namespace
}  // namespace orv
