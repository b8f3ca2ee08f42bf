#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AffineMatrix.h"
#include "PdxFontConstants.h"

namespace orv::pdx {

// What a Compact Font Format program holds for drawing, read once: glyph
// names with their Type 2 charstrings (still as stored), the subroutines,
// the built-in encoding and the glyph scale. Every offset and count from the
// file is checked; damage leaves tables short or empty. Nothing throws.
struct TCFFProgram {
  std::vector<std::string> GlyphNames;  // "CID:" and the CID in a CID-keyed font
  std::vector<std::string> CharStrings;
  std::vector<std::string> LocalSubrs;  // of the top font's Private DICT
  std::vector<std::string> GlobalSubrs;
  // CID-keyed: the local subroutines of each FDArray entry, and the entry of
  // each glyph as the file gives it (it may lie beyond the FDArray).
  std::vector<std::vector<std::string>> FontDictSubrs;
  std::vector<int32_t> FDSelect;
  TPdxGlyphNames EncodingNames;
  double GlyphScale = 1.0;
  // Glyph space to 1/1000 em: the top font's FontMatrix times 1000, and in
  // a CID-keyed font each FDArray entry's own with the top one applied.
  using TMatrix = TMatrix6;
  TMatrix FontMatrix = {1, 0, 0, 1, 0, 0};
  std::vector<TMatrix> FontDictMatrices;
  bool CIDKeyed = false;
  // Every font's CharStrings INDEX holds glyphs, with an offset size font
  // engines take and its data inside the program; damage that left noise in
  // its place makes them refuse the program.
  bool GlyphsFit = true;
  // OpenType wrapper: Unicode value to glyph index, from its Unicode cmap.
  std::unordered_map<uint32_t, uint32_t> UnicodeGlyphs;
};

// A bare CFF program or an OpenType ("OTTO") font with a "CFF " table, or
// the face of a collection ("ttcf") that TPDFTrueTypeParser chooses by
// faceName; false only for an OpenType font without that table.
bool ReadCFFProgram(std::string_view data, TCFFProgram& program, std::string_view faceName = {});

// The text of a string ID: one of the 391 standard strings, else an entry
// of the program's String INDEX; empty when there is none.
std::string CFFString(int64_t sid, const std::vector<std::string>& stringIndex);

}  // namespace orv::pdx
