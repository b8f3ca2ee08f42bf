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

}  // namespace
}  // namespace orv
