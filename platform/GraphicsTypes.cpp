/*
 * Converts TColor values to plain RGB and to text. Text comes from a table of sixteen named
 * colours, and system colours resolve through a table of defaults indexed by the colour's low
 * byte.
 */
#include "GraphicsTypes.h"

#include <array>
#include <cstdio>

namespace orv {
namespace {

struct TNamedColor {
  TColor color;
  const char* name;
};

// Searched in order, so the first entry with an equal value names the colour.
constexpr std::array<TNamedColor, 16> kNamedColors{{
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"},   {clPurple, "clPurple"}, {clTeal, "clTeal"},   {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"},     {clLime, "clLime"},   {clYellow, "clYellow"},
    {clBlue, "clBlue"},   {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
}};

// Classic Windows system colours (COLOR_SCROLLBAR .. COLOR_MENUBAR), BGR.
constexpr std::array<int32_t, 31> kSystemColors{{
    0xC8D0D4, 0x6A240A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0x000000, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4,
}};

}  // namespace

int32_t ColorToRGB(TColor color) {
  // Non-negative values keep only the low three bytes, so clNone (0x1FFFFFFF) gives 0xFFFFFF and
  // clDefault (0x20000000) gives 0.
  if (color >= 0) return color & 0xFFFFFF;
  // clWindowText (0x80000008) uses index 8; any index past the table's 31 entries gives 0.
  size_t index = static_cast<uint32_t>(color) & 0xFF;
  return index < kSystemColors.size() ? kSystemColors[index] : 0;
}

std::string ColorToString(TColor color) {
  for (const TNamedColor& named : kNamedColors)
    if (named.color == color) return named.name;
  char text[16];
  // For example, clWindowText becomes "$80000008"; the 16 bytes hold the "$", eight digits and the
  // terminator.
  std::snprintf(text, sizeof text, "$%08X", static_cast<uint32_t>(color));
  return text;
}

}  // namespace orv
