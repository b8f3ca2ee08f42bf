#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace orv::pdx {

// Glyph to the glyph that writes it in a vertical line (the long-vowel bar
// upright, the full stop top right, brackets turned), from the single
// substitutions of a GSUB table's "vert" and "vrt2" features. Japanese faces
// keep these forms there, not under characters of their own. Empty for a
// table that is damaged or has no such feature.
using TPdxVerticalForms = std::unordered_map<uint16_t, uint16_t>;

// The forms one read found and the steps it took: a damaged table's read
// stops at the work bound of Limits.h, a real face's takes far fewer.
struct TPdxVerticalFormsRead {
  TPdxVerticalForms Forms;
  size_t Steps = 0;
};
TPdxVerticalFormsRead ReadVerticalForms(std::span<const uint8_t> gsub);

}  // namespace orv::pdx
