/*
 * Keeps bookmarks in insertion order, one per name: adding a name already present returns its
 * existing index and leaves that bookmark's kind and rectangle as they were.
 */
#include "ovBookmarkManager.h"

#include "ovConvClasses.h"

namespace orv {

std::shared_ptr<TovBookmarkManager> TovBookmarkManager::Acquire() { return AcquireShared<TovBookmarkManager>(); }

int TovBookmarkManager::AddBookmark(const std::u16string& name, const TovRect& rect) { return Add(name, 3, rect); }

int TovBookmarkManager::AddBookmarkKind(const std::u16string& name, uint8_t kind) { return Add(name, kind, {}); }

void TovBookmarkManager::AddBookmarkCopy(const TovBookmark&) { RaiseAssignError("TovBookmark", "TovBookmark"); }

const TovBookmark& TovBookmarkManager::GetBookmark(int index) const {
  CheckListIndex(index, bookmarks_.size());
  return bookmarks_[static_cast<size_t>(index)];
}

int TovBookmarkManager::Add(const std::u16string& name, uint8_t kind, const TovRect& rect) {
  // A linear search by exact name, so each add costs the registry's length, and names that differ
  // only in case count as distinct.
  for (size_t i = 0; i < bookmarks_.size(); ++i)
    if (bookmarks_[i].Name == name) return static_cast<int>(i);
  bookmarks_.push_back({kind, name, rect});
  return Count() - 1;
}

}  // namespace orv
