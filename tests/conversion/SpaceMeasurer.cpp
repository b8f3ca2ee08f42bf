/*
 * Measures text with letters half an em wide, then swaps each space's letter width for the width
 * that the space measurer gives.
 */
#include "SpaceMeasurer.h"

#include <algorithm>

namespace orvtest {

orv::TTextSize SpaceMeasurer::TextExtent(std::string_view text, const orv::TFont& font) {
  orv::TTextSize size = letters_.TextExtent(text, font);
  const auto spaces = static_cast<int>(std::count(text.begin(), text.end(), ' '));
  size.Width += spaces * (space_.TextExtent(" ", font).Width - letters_.TextExtent(" ", font).Width);
  return size;
}

}  // namespace orvtest
