#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GraphicsTypes.h"

namespace orv {

// Kinds 0 to 4: "Heading1", "Heading2", "Normal", "Title", "Custom".
inline constexpr uint8_t kStyleKindCustom = 4;
std::string_view StyleKindName(uint8_t kind);

// A named paragraph style; copy to assign.
struct TovStyle {
  std::string Code;  // "s" and a number: the RTF style-sheet code
  int Color = 0;
  TFont Font;
  uint8_t Kind = 0;
  std::string Name;
};

using TovStyles = std::vector<TovStyle>;

// The registry of named paragraph styles. One instance is shared by every
// writer alive at the same time: Acquire hands out a reference to it,
// creating it when no writer holds one; the last reference frees it.
class TovStyleManager {
 public:
  static std::shared_ptr<TovStyleManager> Acquire();

  // Index of the style of that name, or of a new style (code "s" + count + 11).
  int AddStyle(const TFont& font, int color, uint8_t kind, const std::string& name);
  int AddStyleCopy(const TovStyle& style);
  // Raises EListError for an index outside the registry.
  const TovStyle& GetStyle(int index) const;
  // -1 when no style has the name.
  int IndexOfStyle(std::string_view name) const;
  int Count() const { return static_cast<int>(styles_.size()); }

 private:
  TovStyles styles_;
};

}  // namespace orv
