/*
 * Maps PDF blend-mode names and modes to cairo operators through one table. It also brackets
 * painting in a cairo group, so blended marks combine among themselves on a clear backdrop before
 * being laid onto the page with plain OVER.
 */
#include "PdxBlendMode.h"

#include <array>

namespace orv::pdx {

namespace {

struct TNamedMode {
  std::string_view Name;
  TPdxBlendMode Mode;
  cairo_operator_t Operator;
};

// Lookups by name are exact and case-sensitive. Lookups by mode take the first row with that mode,
// so Normal and Compatible both come out as OVER.
constexpr std::array<TNamedMode, 13> kModes{{
    {"Normal", TPdxBlendMode::Normal, CAIRO_OPERATOR_OVER},
    {"Compatible", TPdxBlendMode::Normal, CAIRO_OPERATOR_OVER},
    {"Multiply", TPdxBlendMode::Multiply, CAIRO_OPERATOR_MULTIPLY},
    {"Screen", TPdxBlendMode::Screen, CAIRO_OPERATOR_SCREEN},
    {"Overlay", TPdxBlendMode::Overlay, CAIRO_OPERATOR_OVERLAY},
    {"Darken", TPdxBlendMode::Darken, CAIRO_OPERATOR_DARKEN},
    {"Lighten", TPdxBlendMode::Lighten, CAIRO_OPERATOR_LIGHTEN},
    {"ColorDodge", TPdxBlendMode::ColorDodge, CAIRO_OPERATOR_COLOR_DODGE},
    {"ColorBurn", TPdxBlendMode::ColorBurn, CAIRO_OPERATOR_COLOR_BURN},
    {"HardLight", TPdxBlendMode::HardLight, CAIRO_OPERATOR_HARD_LIGHT},
    {"SoftLight", TPdxBlendMode::SoftLight, CAIRO_OPERATOR_SOFT_LIGHT},
    {"Difference", TPdxBlendMode::Difference, CAIRO_OPERATOR_DIFFERENCE},
    {"Exclusion", TPdxBlendMode::Exclusion, CAIRO_OPERATOR_EXCLUSION},
}};

}  // namespace

std::optional<TPdxBlendMode> BlendModeNamed(std::string_view name) {
  for (const TNamedMode& mode : kModes)
    if (mode.Name == name) return mode.Mode;
  // A name not in the table, including a non-separable mode, gives no mode.
  return std::nullopt;
}

cairo_operator_t CairoOperator(TPdxBlendMode mode) {
  for (const TNamedMode& named : kModes)
    if (named.Mode == mode) return named.Operator;
  // Every enum value has a row, so only a value outside the enum reaches this OVER fallback.
  return CAIRO_OPERATOR_OVER;
}

// Each call must be matched by one LayOnPaper on the same context, since cairo groups nest.
void BeginClearBackdrop(cairo_t* context) { cairo_push_group(context); }

void LayOnPaper(cairo_t* context) {
  cairo_pattern_t* marks = cairo_pop_group(context);
  // Saving and restoring keeps the OVER operator and the group's source from leaking into later
  // drawing. cairo_pattern_destroy then drops the reference that cairo_pop_group returned.
  cairo_save(context);
  cairo_set_source(context, marks);
  cairo_set_operator(context, CAIRO_OPERATOR_OVER);
  cairo_paint(context);
  cairo_restore(context);
  cairo_pattern_destroy(marks);
}

}  // namespace orv::pdx
