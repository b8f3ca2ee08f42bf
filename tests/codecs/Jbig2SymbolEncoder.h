#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Jbig2TestEncoder.h"

// The test encoder's symbol and halftone paths: symbol dictionaries, text
// regions, pattern dictionaries and halftone regions, arithmetic or Huffman.
namespace orvtest::jbig2 {

// One symbol placed with its top-left corner at (s, t).
struct TInstance {
  uint32_t id;
  int32_t s, t;
};

struct TDictionaryOptions {
  bool huffman = false;
  bool signedTables = false;  // Huffman: B.5 and B.3 in place of B.4 and B.2
  bool mmrCollective = false;
  int templateNumber = 0;
  TOffsets at;
  // Arithmetic refinement: new symbol i refines symbol refines[i] (inputs
  // first); empty for plain generic symbols.
  std::vector<uint32_t> refines;
  // New symbol i, where aggregates[i] holds two or more instances, is those
  // instances of earlier symbols (top-left corners, unrefined) instead.
  std::vector<std::vector<TInstance>> aggregates;
  int refinementTemplate = 0;
  TOffsets refinementAt;
};

// A dictionary exporting its input and new symbols. New symbols go in
// classes of equal height, heights rising (and, with Huffman, widths not
// falling within a class). `inputs` are the referred-to symbols.
std::string SymbolDictionaryData(const std::vector<TBitmap>& inputs, const std::vector<TBitmap>& symbols,
                                 const TDictionaryOptions& options);

struct TTextOptions {
  bool huffman = false;
  int fsTable = 0, dsTable = 0, dtTable = 0;  // Huffman table selections
  int8_t dsOffset = 0;
  bool runCodeRepeats = true;  // Huffman: symbol-ID lengths by run code 32
  bool repeatFirst = false;    // ... even for the first, which has none to repeat
};

// A text region's flags (two bytes), Huffman flags, instance count and data:
// what follows the region segment information field.
std::string TextRegionData(const std::vector<TBitmap>& symbols, std::vector<TInstance> instances,
                           const TTextOptions& options);

// A pattern dictionary of equal-sized patterns.
std::string PatternDictionaryData(const std::vector<TBitmap>& patterns, int templateNumber, bool mmr);

struct THalftoneGrid {
  uint32_t width = 0, height = 0;
  int32_t x = 0, y = 0;  // in 1/256 pixel
  uint16_t rx = 0, ry = 0;
};

// A halftone region's flags byte and what follows it, for gray values of
// `bits` bits per cell. With arithmetic coding, cells set in skip (grid
// width × height, their gray values 0) are skipped.
std::string HalftoneRegionData(const THalftoneGrid& grid, const std::vector<uint32_t>& gray, int bits,
                               int templateNumber, bool mmr, uint8_t combination, const TBitmap* skip = nullptr);

}  // namespace orvtest::jbig2
