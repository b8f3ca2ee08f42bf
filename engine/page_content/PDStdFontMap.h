#pragma once

#include <array>
#include <string_view>

namespace orv {

// A font name that stands for one of the standard 14 fonts.
struct TovStdFontMapEntry {
  std::string_view Alias;
  std::string_view StandardName;
};

// The aliases in the order a font's name is matched against them.
extern const std::array<TovStdFontMapEntry, 49> StdFontMap;

// The first entry whose alias or standard name equals name exactly, or nullptr.
const TovStdFontMapEntry* FindStdFontMapEntry(std::string_view name);

}  // namespace orv
