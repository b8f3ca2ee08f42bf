/*
 * Checks ScaleColor, which multiplies each byte channel of a packed colour by a percentage and
 * rounds exact halves to the even result.
 */
#include "Colorize.h"

#include <gtest/gtest.h>

namespace {

TEST(Colorize, ScaleColorScalesEachChannelRoundingHalvesToEven) {
  struct Case {
    uint32_t color;
    int percent;
    uint32_t expected;
    const char* why;
  };
  // Each case's reason shows the per-channel arithmetic; for example, 255 at 96 percent is 244.8,
  // which rounds to 245.
  const Case cases[] = {
      {0xFFF5EB, 96, 0xF5EBE2, "the list's light blue: 235, 245, 255 become 226, 235, 245"},
      {0xFFFFFF, 100, 0xFFFFFF, "100 percent keeps the colour"},
      {0x000000, 96, 0x000000, "black stays black"},
      {0x0D0D0D, 50, 0x060606, "13 / 2 = 6.5 rounds to the even 6"},
      {0x0F0F0F, 50, 0x080808, "15 / 2 = 7.5 rounds to the even 8"},
      {0x102030, 0, 0x000000, "0 percent"},
  };
  for (const Case& c : cases) EXPECT_EQ(orv::ScaleColor(c.color, c.percent), c.expected) << c.why;
}

}  // namespace
