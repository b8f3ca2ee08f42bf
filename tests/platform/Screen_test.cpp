/*
 * Checks the shared screen density: 96 by default, PixelsPerPoint is it over 72 (144 gives 2), and
 * zero is refused.
 */
#include "Screen.h"

#include <gtest/gtest.h>

#include "Exception.h"

namespace orv {
namespace {

TEST(ScreenTest, DefaultIs96AndPixelsPerPointFollows) {
  EXPECT_EQ(ScreenPixelsPerInch(), 96);
  EXPECT_DOUBLE_EQ(PixelsPerPoint(), 96.0 / 72);
  SetScreenPixelsPerInch(144);
  EXPECT_DOUBLE_EQ(PixelsPerPoint(), 2);
  SetScreenPixelsPerInch(96);
  EXPECT_THROW(SetScreenPixelsPerInch(0), TException);
}

}  // namespace
}  // namespace orv
