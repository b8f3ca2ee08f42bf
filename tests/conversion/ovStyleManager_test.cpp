/*
 * Tests the style registry handed out by TovStyleManager::Acquire. AddStyle returns an index,
 * gives new styles codes counting up from s11, and returns the existing index when a name is
 * repeated. AddStyleCopy appends the style as given. Holders share one registry, and it empties
 * once the last holder is released, so each test depends on no earlier holder still being alive.
 */
#include "ovStyleManager.h"

#include <gtest/gtest.h>

#include "Exception.h"

namespace orv {
namespace {

TEST(TovStyleManager, NewStylesGetCodesFromElevenAndNamesAreUnique) {
  auto styles = TovStyleManager::Acquire();
  // A count of zero holds only because every holder from the earlier tests has been released,
  // which empties the registry.
  ASSERT_EQ(styles->Count(), 0) << "no other holder may be alive in this test";
  TFont font;
  font.Size = 14;
  EXPECT_EQ(styles->AddStyle(font, clRed, kStyleKindCustom, "Quote"), 0);
  TFont other;
  EXPECT_EQ(styles->AddStyle(other, clBlue, 0, "Heading"), 1);
  EXPECT_EQ(styles->AddStyle(other, clBlue, 0, "Quote"), 0) << "an existing name answers its index";
  EXPECT_EQ(styles->GetStyle(0).Code, "s11");
  EXPECT_EQ(styles->GetStyle(1).Code, "s12");
  EXPECT_EQ(styles->GetStyle(0).Color, clRed) << "the existing style is left unchanged";
  EXPECT_EQ(styles->GetStyle(0).Font.Size, 14);
  EXPECT_EQ(styles->IndexOfStyle("Heading"), 1);
  EXPECT_EQ(styles->IndexOfStyle("heading"), -1) << "names are case-sensitive";
  EXPECT_EQ(styles->IndexOfStyle(""), -1);
  EXPECT_THROW(styles->GetStyle(2), EListError);
  EXPECT_EQ(StyleKindName(kStyleKindCustom), "Custom");
}

TEST(TovStyleManager, HoldersShareOneRegistryUntilTheLastLetsGo) {
  auto first = TovStyleManager::Acquire();
  auto second = TovStyleManager::Acquire();
  EXPECT_EQ(first.get(), second.get());
  first->AddStyle(TFont(), 0, kStyleKindCustom, "Shared");
  first.reset();
  EXPECT_EQ(second->IndexOfStyle("Shared"), 0) << "freeing one holder keeps the styles";
  second.reset();
  // With both holders reset, this Acquire gets a new registry, so its count shows the old styles
  // are gone.
  EXPECT_EQ(TovStyleManager::Acquire()->Count(), 0) << "the last holder frees them";
}

TEST(TovStyleManager, AddStyleCopyAppendsEvenWithTheSameName) {
  auto styles = TovStyleManager::Acquire();
  TovStyle style;
  style.Name = "Copy";
  style.Code = "s99";
  // AddStyleCopy keeps the given code s99 instead of assigning the next s-number, and it skips the
  // name check that makes AddStyle return an existing index.
  EXPECT_EQ(styles->AddStyleCopy(style), 0);
  EXPECT_EQ(styles->AddStyleCopy(style), 1);
  EXPECT_EQ(styles->GetStyle(1).Code, "s99");
}

}  // namespace
}  // namespace orv
