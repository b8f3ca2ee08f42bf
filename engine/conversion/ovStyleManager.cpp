/*
 * Keeps an ordered list of named paragraph styles and maps style kinds to their names; a style's
 * position in the list is the index that AddStyle and AddStyleCopy return and GetStyle takes.
 */
#include "ovStyleManager.h"

#include <array>

#include "ovConvClasses.h"

namespace orv {

std::string_view StyleKindName(uint8_t kind) {
  static constexpr std::array<std::string_view, 5> kNames{"Heading1", "Heading2", "Normal", "Title", "Custom"};
  return kind < kNames.size() ? kNames[kind] : std::string_view();
}

std::shared_ptr<TovStyleManager> TovStyleManager::Acquire() { return AcquireShared<TovStyleManager>(); }

int TovStyleManager::AddStyle(const TFont& font, int color, uint8_t kind, const std::string& name) {
  int existing = IndexOfStyle(name);
  if (existing >= 0) return existing;
  TovStyle style;
  // A name already present returns its index and leaves that style's font, colour and kind as they
  // were; otherwise codes count on from 11, so the first style gets "s11" and the third "s13".
  style.Code = "s" + std::to_string(styles_.size() + 11);
  style.Color = color;
  style.Font = font;
  style.Kind = kind;
  style.Name = name;
  return AddStyleCopy(style);
}

int TovStyleManager::AddStyleCopy(const TovStyle& style) {
  styles_.push_back(style);
  return Count() - 1;
}

const TovStyle& TovStyleManager::GetStyle(int index) const {
  CheckListIndex(index, styles_.size());
  return styles_[static_cast<size_t>(index)];
}

int TovStyleManager::IndexOfStyle(std::string_view name) const {
  for (size_t i = 0; i < styles_.size(); ++i)
    if (styles_[i].Name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace orv
