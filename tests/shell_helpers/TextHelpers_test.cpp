/*
 * Pins down which blanks TrimBlanks strips from both ends (controls and spaces, not byte 0xA0) and
 * that SameTextIgnoringCase folds letter case but does not match a prefix.
 */
#include "TextHelpers.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TextHelpers, TrimDropsControlsAndSpacesOnly) {
  EXPECT_EQ(TrimBlanks(" \t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimBlanks("\xA0x\xA0"), "\xA0x\xA0") << "no-break space of the code page is not a blank";
  EXPECT_EQ(TrimBlanks("   "), "");
}

TEST(TextHelpers, CaseBlindComparisonCoversAsciiLettersOnly) {
  EXPECT_TRUE(SameTextIgnoringCase("Software\\Velmora", "SOFTWARE\\velmora"));
  EXPECT_FALSE(SameTextIgnoringCase("Version", "Versio"));
}

}  // namespace
}  // namespace orv
