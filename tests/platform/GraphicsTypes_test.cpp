/*
 * Tests colour names, where named colours give their identifier and other colours a '$' and eight
 * hex digits, and ColorToRGB, which resolves system colours to plain RGB.
 */
#include "GraphicsTypes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ColorNames, NamedColoursAndHexForOthers) {
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(clBlack), "clBlack");
  EXPECT_EQ(ColorToString(0x00336699), "$00336699");
  EXPECT_EQ(ColorToString(clNone), "$1FFFFFFF");
}

TEST(ColorToRGBTest, PlainValuesAndSystemColours) {
  EXPECT_EQ(ColorToRGB(0x00336699), 0x336699);
  EXPECT_EQ(ColorToRGB(clWindowText), 0x000000);
  EXPECT_EQ(ColorToRGB(clWindow), 0xFFFFFF);
  // 0x800000FF is treated as a system colour with no entry, and it yields 0.
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x800000FFu)), 0) << "unknown system colour";
}

}  // namespace
}  // namespace orv
