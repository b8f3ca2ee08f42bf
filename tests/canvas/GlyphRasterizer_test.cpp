/*
 * Checks TGlyphRasterizer::Fill, which writes the coverage of a shape shifted by (dx, dy) into an
 * A8 cairo mask. The Fill helper reads that mask back as kSide rows of 0 to 255 values. The tests
 * cover partial coverage on fractional edges, the nonzero and even-odd rules, hard edges against
 * antialiased ones, and outlines that are refused.
 */
#include "GlyphRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PdxCairo.h"

namespace orv::pdx {
namespace {

using TRule = TGlyphRasterizer::TRule;
using TEdges = TGlyphRasterizer::TEdges;

constexpr int kSide = 12;

// Every square is drawn in the same turning direction, so two nested squares wind alike, which
// RuleAndEdgesDecideTheCoverage relies on.
void Square(TPDFGenericShape& s, double left, double top, double right, double bottom) {
  s.MoveTo(left, top);
  s.LineTo(right, top);
  s.LineTo(right, bottom);
  s.LineTo(left, bottom);
  s.ClosePath();
}

// The coverage of each pixel, rows down.
std::vector<std::vector<int>> Fill(TGlyphRasterizer& rasterizer, const TPDFGenericShape& shape, double dx, double dy,
                                   TRule rule, TEdges edges, bool* filled = nullptr) {
  // A new cairo image surface starts with every byte zero, so a refused fill shows up as an
  // all-zero mask.
  const TCairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, kSide, kSide));
  const bool ok = rasterizer.Fill(shape, dx, dy, rule, edges, mask.get());
  if (filled) *filled = ok;
  // The mask is flushed before its bytes are read directly, and each row starts at y * stride,
  // since rows may be padded past kSide bytes.
  cairo_surface_flush(mask.get());
  const uint8_t* data = cairo_image_surface_get_data(mask.get());
  const int stride = cairo_image_surface_get_stride(mask.get());
  std::vector<std::vector<int>> rows(kSide, std::vector<int>(kSide));
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rows[y][x] = data[y * stride + x];
  return rows;
}

// A square's edges between pixel boundaries cover their pixels by the
// share of the pixel inside: the mask is placed, shifted and oriented as
// device space, rows running down.
TEST(GlyphRasterizer, CoverageIsTheShareOfEachPixelInside) {
  TPDFGenericShape shape;
  // Shifted by (1, 0.25), the square spans x from 2.25 to 5.75 and y from 2.75 to 5.25. Column 2
  // is then 0.75 inside, row 2 is 0.25 inside, and corner pixel (2, 2) is 0.1875 inside, about 48
  // of 255.
  Square(shape, 1.25, 2.5, 4.75, 5);  // shifted by (1, 0.25)
  TGlyphRasterizer rasterizer;
  const auto mask = Fill(rasterizer, shape, 1, 0.25, TRule::NonZero, TEdges::AntiAliased);
  const struct {
    int x, y;
    double share;
    const char* why;
  } rows[] = {
      {3, 4, 1, "inside"},
      {2, 4, 0.75, "left edge a quarter in"},
      {5, 4, 0.75, "right edge three quarters along"},
      {3, 2, 0.25, "top edge at three quarters down"},
      {3, 5, 0.25, "bottom edge a quarter down"},
      {2, 2, 0.75 * 0.25, "top left corner"},
      {3, 1, 0, "above"},
      {6, 4, 0, "right of it"},
      {1, 4, 0, "left of it"},
  };
  // Allows two levels of rounding either way on the expected share times 255.
  for (const auto& row : rows) EXPECT_NEAR(mask[row.y][row.x], row.share * 255, 2) << row.why;
}

// Two squares wound alike, one inside the other, and a cubic bowl: the
// rule decides the hole, hard edges leave no partial coverage.
TEST(GlyphRasterizer, RuleAndEdgesDecideTheCoverage) {
  // Inside the inner square the winding number is 2, so NonZero fills it while EvenOdd counts two
  // crossings and leaves a hole.
  TPDFGenericShape shape;
  Square(shape, 1, 1, 11, 11);
  Square(shape, 4, 4, 8, 8);
  TGlyphRasterizer rasterizer;
  const struct {
    TRule rule;
    int hole;
    const char* why;
  } rules[] = {{TRule::NonZero, 255, "wound twice: filled"}, {TRule::EvenOdd, 0, "crossed twice: a hole"}};
  for (const auto& row : rules) {
    const auto mask = Fill(rasterizer, shape, 0, 0, row.rule, TEdges::AntiAliased);
    EXPECT_EQ(mask[5][5], row.hole) << row.why;
    EXPECT_EQ(mask[2][2], 255) << row.why;
    EXPECT_EQ(mask[0][0], 0) << row.why;
  }

  // Two cubics from (1, 6) over the top and back along the bottom close an oval, whose curved edge
  // crosses many pixels in part.
  TPDFGenericShape bowl;
  bowl.MoveTo(1, 6);
  bowl.CurveTo(1, 0.5, 11, 0.5, 11, 6);
  bowl.CurveTo(11, 11.5, 1, 11.5, 1, 6);
  bowl.ClosePath();
  const auto soft = Fill(rasterizer, bowl, 0.3, 0.3, TRule::NonZero, TEdges::AntiAliased);
  const auto hard = Fill(rasterizer, bowl, 0.3, 0.3, TRule::NonZero, TEdges::Hard);
  int partial = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (soft[y][x] != 0 && soft[y][x] != 255) ++partial;
      EXPECT_TRUE(hard[y][x] == 0 || hard[y][x] == 255) << x << "," << y;
      // Each hard-edge pixel must equal its antialiased coverage rounded to full at 128 or more
      // and to empty below that.
      EXPECT_EQ(hard[y][x], soft[y][x] >= 128 ? 255 : 0) << x << "," << y;
    }
  }
  EXPECT_GT(partial, 8) << "the curved edge is antialiased";
  EXPECT_EQ(soft[6][6], 255);
}

// Outlines FreeType cannot hold are refused, the mask left empty.
TEST(GlyphRasterizer, OutlinesPastFreeTypesRangeAreRefused) {
  // FreeType's 26.6 fixed point keeps 26 signed integer bits, about plus or minus 33.5 million, so
  // a point at 1e9 cannot be held.
  const double far = 1e9;
  TPDFGenericShape farPoint;
  Square(farPoint, 1, 1, far, 5);
  TPDFGenericShape nan;
  Square(nan, 1, 1, std::numeric_limits<double>::quiet_NaN(), 5);
  TPDFGenericShape many;
  many.MoveTo(1, 1);
  // A zigzag of 70,001 points, which the test expects to be refused as too many.
  for (int i = 0; i < 70000; ++i) many.LineTo(1 + (i % 2) * 5, 2 + i * 1e-4);
  many.ClosePath();
  const struct {
    const TPDFGenericShape& shape;
    const char* why;
  } rows[] = {{farPoint, "a point past 26.6 range"}, {nan, "a point that is no number"}, {many, "too many points"}};
  TGlyphRasterizer rasterizer;
  for (const auto& row : rows) {
    bool filled = true;
    const auto mask = Fill(rasterizer, row.shape, 0, 0, TRule::NonZero, TEdges::AntiAliased, &filled);
    EXPECT_FALSE(filled) << row.why;
    for (const auto& line : mask)
      for (const int v : line) ASSERT_EQ(v, 0) << row.why;
  }
  // A figure of a single point is still accepted: Fill returns true and the mask gets no coverage.
  TPDFGenericShape dot;
  dot.MoveTo(3, 3);
  dot.ClosePath();
  bool filled = false;
  Fill(rasterizer, dot, 0, 0, TRule::NonZero, TEdges::AntiAliased, &filled);
  EXPECT_TRUE(filled) << "a figure of one point covers nothing";
}

}  // namespace
}  // namespace orv::pdx
