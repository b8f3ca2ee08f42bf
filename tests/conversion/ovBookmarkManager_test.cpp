#include "ovBookmarkManager.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(TovBookmarkManager, NamesAreUniqueAndKindsAsGiven) {
  auto bookmarks = TovBookmarkManager::Acquire();
  EXPECT_EQ(bookmarks->AddBookmark(u"intro", MakeRect(1, 2, 3, 4)), 0);
  EXPECT_EQ(bookmarks->AddBookmarkKind(u"end", 5), 1);
  EXPECT_EQ(bookmarks->AddBookmarkKind(u"intro", 7), 0);
  EXPECT_EQ(bookmarks->GetBookmark(0).Kind, 3);
  EXPECT_EQ(bookmarks->GetBookmark(0).Rect, MakeRect(1, 2, 3, 4));
  EXPECT_EQ(bookmarks->GetBookmark(1).Kind, 5);
  EXPECT_EQ(bookmarks->Count(), 2);
  EXPECT_EQ(TovBookmarkManager::Acquire().get(), bookmarks.get());
}

}  // namespace
}  // namespace orv
