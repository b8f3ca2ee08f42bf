#include "PdxPenReach.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "Limits.h"

namespace {

using orv::pdx::TPdxMatrix;
using orv::pdx::TPdxPenReach;

// Heights shrunk 25 times: the pen is 25 times wider across an upright
// stroke than across a flat one.
constexpr TPdxMatrix kSquash = {1, 0, 0, 0.04, 0, 0};

// A zigzag of flat and upright legs, as many as asked.
TPdxPenReach Zigzag(size_t legs) {
  TPdxPenReach reach;
  double x = 0, y = 0;
  reach.MoveTo(x, y);
  for (size_t i = 0; i < legs; ++i) {
    (i % 2 ? y : x) += 1;
    reach.LineTo(x, y, kSquash);
  }
  return reach;
}

// Pieces are kept to stroke each at its width up to a bound on the path's
// pieces; past it the path strokes at its mean, which stays measured.
TEST(PenReachPieces, KeptUpToTheBound) {
  const struct {
    size_t legs;
    size_t groups;
    const char* why;
  } rows[] = {
      {1000, 2, "flat and upright legs stroke apart"},
      {orv::limits::kMaxStrokePieces, 2, "as many pieces as the bound"},
      {orv::limits::kMaxStrokePieces + 1, 0, "one more: the mean alone"},
  };
  for (const auto& row : rows) {
    const TPdxPenReach reach = Zigzag(row.legs);
    EXPECT_EQ(reach.Groups().size(), row.groups) << row.why;
    ASSERT_TRUE(reach.Mean()) << row.why;
    EXPECT_NEAR(reach.Mean()->Across, (1 + 0.04) / 2, 1e-5) << row.why;
  }
}

// A curve is flattened into pieces a few pixels long, however far its
// points lie, up to the bound.
TEST(PenReachPieces, CurvesFlattenWithinTheBound) {
  const struct {
    double span;
    size_t pieces;
    const char* why;
  } rows[] = {
      {2, 1, "a curve of a pixel or two is one piece"},
      {1e9, orv::limits::kMaxCurvePieces, "a curve past the page is no more than the bound"},
  };
  for (const auto& row : rows) {
    TPdxPenReach reach;
    reach.MoveTo(0, 0);
    reach.LineTo(0, 1, kSquash);  // an upright leg, so that the curve groups apart
    reach.CurveTo(row.span / 3, 1, 2 * row.span / 3, 1, row.span, 1, kSquash);
    size_t pieces = 0;
    for (const auto& group : reach.Groups()) pieces += group.Pieces.size();
    EXPECT_EQ(pieces, row.pieces + 1) << row.why;
  }
}

}  // namespace
