#include "AffineMatrix.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(WorldTransform, PrependAppliesFirstAndRestoreForgetsLaterSaves) {
  TWorldTransform world;
  world.Set({2, 0, 0, 2, 10, 20});
  size_t outer = world.Save();
  world.TranslatePrepend(1, 1);
  TPointD p = world.Get().Apply(0, 0);
  EXPECT_DOUBLE_EQ(p.X, 12);
  EXPECT_DOUBLE_EQ(p.Y, 22);
  world.Save();
  world.Prepend({0, 1, -1, 0, 0, 0});  // a quarter turn before the rest
  p = world.Get().Apply(1, 0);
  EXPECT_DOUBLE_EQ(p.X, 12);
  EXPECT_DOUBLE_EQ(p.Y, 24);
  world.Restore(outer);
  p = world.Get().Apply(0, 0);
  EXPECT_DOUBLE_EQ(p.X, 10);
  world.Restore(outer + 1);  // forgotten with the outer restore: no change
  EXPECT_DOUBLE_EQ(world.Get().Apply(0, 0).X, 10);
}

// The six-number form maps a point as applying the first transform and then
// the second does, whichever way round they are composed.
TEST(AffineMatrix, ComposedSixNumbersMapAsTheirStepsInOrder) {
  const TMatrix6 turn = {0, 1, -1, 0, 0, 0}, shift = {1, 0, 0, 1, 5, 7}, stretch = {2, 0, 0, 3, 0, 0};
  const struct {
    TMatrix6 first, second;
  } cases[] = {{turn, shift}, {shift, turn}, {stretch, shift}, {shift, stretch}, {turn, stretch}};
  for (const auto& c : cases) {
    const TPointD step = Transform(c.first, 3, -2);
    const TPointD expected = Transform(c.second, step.X, step.Y);
    const TPointD got = Transform(Compose(c.first, c.second), 3, -2);
    EXPECT_DOUBLE_EQ(got.X, expected.X);
    EXPECT_DOUBLE_EQ(got.Y, expected.Y);
  }
  // The named form composes the same way.
  const TAffineMatrix named = Compose(TAffineMatrix{0, 1, -1, 0, 0, 0}, TAffineMatrix{1, 0, 0, 1, 5, 7});
  EXPECT_DOUBLE_EQ(named.Apply(3, -2).X, Transform(Compose(turn, shift), 3, -2).X);
  EXPECT_DOUBLE_EQ(named.Apply(3, -2).Y, Transform(Compose(turn, shift), 3, -2).Y);
}

}  // namespace
}  // namespace orv
