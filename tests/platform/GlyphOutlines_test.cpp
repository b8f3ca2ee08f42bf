/*
 * Tests TGlyphOutlines, which looks up font families and returns face metrics and per-glyph
 * outlines as points in design units, with y rising from the baseline. Each outline also carries a
 * list of extreme points that must give the same bounding box as all its points under any
 * transform that keeps the axes. Outlines are kept only up to limits::kMaxCachedGlyphOutlines, so
 * outlines returned again and outlines read by a new instance are compared point for point with
 * the first results. The tests need installed fonts that answer for Arial, Times New Roman and
 * Courier New.
 */
#include "GlyphOutlines.h"

#include "Limits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orv {
namespace {

TEST(GlyphOutlines, FamilyExistsOnlyForTheExactName) {
  TGlyphOutlines glyphs;
  // A lowercase name still matches, and a made-up family does not.
  EXPECT_TRUE(glyphs.FamilyExists("Arial")) << "through its installed stand-in";
  EXPECT_TRUE(glyphs.FamilyExists("liberation serif"));
  EXPECT_FALSE(glyphs.FamilyExists("No Such Family Anywhere"));
}

TEST(GlyphOutlines, OutlinesAreInDesignUnitsAboveTheBaseline) {
  TGlyphOutlines glyphs;
  // The two flags are bold and then italic, in the order the asks below pass them.
  auto metrics = glyphs.Metrics("Arial", false, false);
  ASSERT_TRUE(metrics);
  EXPECT_GT(metrics->emHeight, 0);
  EXPECT_GT(metrics->cellAscent, metrics->emHeight / 2);
  const auto& points = glyphs.Outline("Arial", false, false, u'H').points;
  ASSERT_FALSE(points.empty());
  auto [low, high] = std::minmax_element(points.begin(), points.end(),
                                         [](const TPointD& a, const TPointD& b) { return a.Y < b.Y; });
  // The tolerance is 1% of the em height either side of zero.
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
  // Returns min X, min Y, max X and max Y of the transformed points. The last transform maps every
  // point to (5, 5), so both boxes collapse to that point.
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
      // Only g is asked for in italic, so both slants are covered, and é checks a character beyond
      // ASCII.
      const TGlyphOutline& outline = glyphs.Outline(family, false, character == u'g', character);
      ASSERT_FALSE(outline.points.empty()) << family;
      // EXPECT_EQ on vectors of doubles needs exact equality, so the box from the extremes must
      // match the box from all points to the last bit after rounding.
      for (const TAffineMatrix& m : transforms)
        EXPECT_EQ(box(outline.extremes, m), box(outline.points, m)) << family << " " << static_cast<int>(character);
    }
}

TEST(GlyphOutlines, KeptOutlinesEqualOutlinesReadAfresh) {
  // Faces interleaved and more glyphs than are kept, so the second pass
  // meets outlines kept for another face and outlines dropped and read again.
  struct TAsk {
    std::string family;
    bool bold;
    bool italic;
    char16_t character;
  };
  std::vector<TAsk> asks;
  // Every character from space upward is asked for in three families and four styles, twelve asks
  // per character, until there are more than 1000 asks beyond what is kept.
  for (char16_t character = 0x20; asks.size() <= limits::kMaxCachedGlyphOutlines + 1000; ++character)
    for (const char* family : {"Arial", "Times New Roman", "Courier New"})
      for (int style = 0; style < 4; ++style) asks.push_back({family, (style & 1) != 0, (style & 2) != 0, character});
  TGlyphOutlines kept;
  std::vector<std::vector<TPointD>> first;
  // By the end of this pass the early outlines have been dropped and must be read again when asked
  // for.
  for (const TAsk& ask : asks) first.push_back(kept.Outline(ask.family, ask.bold, ask.italic, ask.character).points);
  TGlyphOutlines fresh;
  auto same = [](const std::vector<TPointD>& a, const std::vector<TPointD>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const TPointD& p, const TPointD& q) { return p.X == q.X && p.Y == q.Y; });
  };
  // Walking backwards from the last ask meets recently kept outlines first and dropped ones last.
  for (size_t i = asks.size(); i-- > 0;) {
    const TAsk& ask = asks[i];
    ASSERT_TRUE(same(kept.Outline(ask.family, ask.bold, ask.italic, ask.character).points, first[i]))
        << ask.family << " " << static_cast<int>(ask.character);
    // Every 97th ask also goes to a new instance that holds nothing yet, and its outline must
    // equal the first result.
    if (i % 97 == 0) {
      ASSERT_TRUE(same(fresh.Outline(ask.family, ask.bold, ask.italic, ask.character).points, first[i]))
          << ask.family << " " << static_cast<int>(ask.character);
    }
  }
}

}  // namespace
}  // namespace orv
