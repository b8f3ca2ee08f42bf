/*
 * Tests the bookmark registry that Acquire returns, the same shared instance on each call. Adding
 * a name already present returns its first index and keeps that entry's kind and rectangle.
 * AddBookmarkCopy throws EConvertError and leaves the count unchanged.
 */
#include "ovBookmarkManager.h"

#include <gtest/gtest.h>

#include "Exception.h"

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

TEST(TovBookmarkManager, CopiesOfBookmarksAreRefused) {
  auto bookmarks = TovBookmarkManager::Acquire();
  // The registry is shared with other tests, so the count is read first instead of assumed to be
  // zero.
  const int count = bookmarks->Count();
  try {
    bookmarks->AddBookmarkCopy(TovBookmark{3, u"copy", MakeRect(1, 2, 3, 4)});
    ADD_FAILURE() << "a copy was taken";
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "Cannot assign a TovBookmark to a TovBookmark");
  }
  EXPECT_EQ(bookmarks->Count(), count);
}

}  // namespace
}  // namespace orv
