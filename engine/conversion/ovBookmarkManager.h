#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ovConvUtils.h"

namespace orv {

struct TovBookmark {
  uint8_t Kind = 0;
  std::u16string Name;
  TovRect Rect;
};

using TovBookmarks = std::vector<TovBookmark>;

// The registry of bookmarks, shared by every writer alive at the same time
// (see TovStyleManager::Acquire).
class TovBookmarkManager {
 public:
  static std::shared_ptr<TovBookmarkManager> Acquire();

  // Index of the bookmark of that name, or of a new one of kind 3.
  int AddBookmark(const std::u16string& name, const TovRect& rect);
  int AddBookmarkKind(const std::u16string& name, uint8_t kind);
  // A bookmark cannot be copied: raises EConvertError and adds nothing.
  void AddBookmarkCopy(const TovBookmark& bookmark);
  // Raises EListError for an index outside the registry.
  const TovBookmark& GetBookmark(int index) const;
  int Count() const { return static_cast<int>(bookmarks_.size()); }

 private:
  int Add(const std::u16string& name, uint8_t kind, const TovRect& rect);

  TovBookmarks bookmarks_;
};

}  // namespace orv
