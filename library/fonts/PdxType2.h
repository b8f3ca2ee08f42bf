#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PdxType1Op.h"

namespace orv::pdx {

// A glyph's Type 2 charstring and the local subroutines its calls reach
// (those of its font dictionary in a CID-keyed font).
struct TType2Glyph {
  std::string Code;
  const std::vector<std::string>* LocalSubrs = nullptr;
};

// Turns the Type 2 charstrings of a CFF program into the outline operations
// the Type 1 decoder walks. The lookup finds a glyph by name (for the accent
// form of endchar). Each Build is one glyph with its own operand stack,
// transient array and random sequence, so a glyph draws the same whatever
// was drawn before. Subroutine and accent nesting and the operations of a
// glyph are capped. Nothing throws.
class TType2Interpreter {
 public:
  using TLookup = std::function<TType2Glyph(const std::string& glyphName)>;
  TType2Interpreter(const std::vector<std::string>& globalSubrs, TLookup lookup)
      : globalSubrs_(globalSubrs), lookup_(std::move(lookup)) {}

  // Replaces ops by "hsbw(0,0)" and the glyph's operations; false when the
  // glyph has no charstring.
  bool Build(const std::string& glyphName, TType1Ops& ops);

  // The bias added to a subroutine number in a list of count subroutines.
  static int32_t SubrBias(size_t count);

 private:
  class TRun;
  const std::vector<std::string>& globalSubrs_;
  TLookup lookup_;
};

}  // namespace orv::pdx
