#pragma once

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::pdx {

// How paint meets what lies under it: the separable blend modes of
// ISO 32000-1 11.3.5.2. Normal paints over it.
enum class TPdxBlendMode : uint8_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
};

// The mode of a /BM name without its slash ("Compatible" is Normal); none
// for a name of no separable mode.
std::optional<TPdxBlendMode> BlendModeNamed(std::string_view name);

// The cairo operator that paints in the mode: pixman, under cairo, blends
// by the formulas of ISO 32000-1 11.3.5.
cairo_operator_t CairoOperator(TPdxBlendMode mode);

// The marks painted after the first call go to a clear backdrop, on which
// the blend modes take what was painted before them; the second lays them
// on what the context held (the paper) as one picture.
void BeginClearBackdrop(cairo_t* context);
void LayOnPaper(cairo_t* context);

}  // namespace orv::pdx
