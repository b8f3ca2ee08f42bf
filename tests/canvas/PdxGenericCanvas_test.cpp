#include "PdxGenericCanvas.h"

#include <gtest/gtest.h>

#include "RecordingCanvas.h"

namespace orv::pdx {
namespace {

TEST(PdxGenericCanvas, ReplayMapsEveryPointThroughTheMatrix) {
  TPDFGenericShape shape;
  std::vector<std::string> expected;
  // 25 commands: five rounds of the five kinds a shape records.
  for (int i = 0; i < 5; ++i) {
    shape.MoveTo(i, 1);
    shape.LineTo(2, i);
    shape.CurveTo(1, 2, 3, 4, 5, i);
    shape.QuadCurveTo(i, 0, 1, 1);
    shape.ClosePath();
    const std::string n = std::to_string(2 * i + 10);
    expected.insert(expected.end(), {"M " + n + " 12", "L 14 " + n, "C 12 14 16 18 20 " + n,
                                     "Q " + n + " 10 12 12", "Z"});
  }
  ASSERT_EQ(shape.Commands().size(), 25u);
  orvtest::TRecordingCanvas canvas;
  DrawShape(canvas, shape, {2, 0, 0, 2, 10, 10});
  EXPECT_EQ(canvas.Calls, expected);
}

TEST(PdxGenericCanvas, ReplayUsesTheShearTerms) {
  TPDFGenericShape shape;
  shape.MoveTo(1, 2);
  orvtest::TRecordingCanvas canvas;
  // x' = a·x + c·y + e, y' = b·x + d·y + f
  DrawShape(canvas, shape, {1, 10, 100, 1000, 5, 7});
  EXPECT_EQ(canvas.Calls, std::vector<std::string>{"M 206 2017"});
}

TEST(PdxGenericCanvas, EmptyShapeMakesNoCall) {
  orvtest::TRecordingCanvas canvas;
  DrawShape(canvas, TPDFGenericShape(), {1, 0, 0, 1, 0, 0});
  EXPECT_TRUE(canvas.Calls.empty());
}

// Twenty slots at first, then doubling, so that a long outline costs no
// quadratic copying; a slot is always free.
TEST(PdxGenericCanvas, CapacityStartsAtTwentyAndDoublesKeepingAFreeSlot) {
  TPDFGenericShape shape;
  for (int i = 0; i < 19; ++i) shape.LineTo(i, i);
  EXPECT_EQ(shape.Commands().capacity(), 20u);
  shape.LineTo(0, 0);
  EXPECT_EQ(shape.Commands().capacity(), 40u);
  for (int i = 0; i < 20; ++i) shape.LineTo(i, i);
  EXPECT_EQ(shape.Commands().capacity(), 80u);
}

}  // namespace
}  // namespace orv::pdx
