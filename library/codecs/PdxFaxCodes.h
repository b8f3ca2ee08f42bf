#pragma once

#include <array>
#include <cstdint>

// The run-length and mode code words of the fax codings, shared by the fax
// decoder and the MMR decoder of the bi-level image decoder.
namespace orv::pdx {

enum class TFaxColour : uint8_t { White = 0, Black = 1 };

constexpr TFaxColour Other(TFaxColour colour) {
  return colour == TFaxColour::White ? TFaxColour::Black : TFaxColour::White;
}

// Longest run code word (black make-up codes); lookups read this many bits.
inline constexpr int kFaxRunLookupBits = 13;

// One entry of a run-code lookup: a code word of `length` bits giving `run`
// pixels; length 0 where no code word of at most kFaxRunLookupBits bits starts.
struct TFaxRunCode {
  uint8_t length = 0;
  int16_t run = 0;
};
using TFaxRunTable = std::array<TFaxRunCode, 1u << kFaxRunLookupBits>;

// Every terminating, make-up and extended make-up code word of the colour
// (the end-of-line code word is not among them).
const TFaxRunTable& FaxRunTable(TFaxColour colour);

// Runs of 64 pixels and more are make-up codes; a terminating code follows.
constexpr bool IsMakeUp(int run) { return run >= 64; }

// Mode codes, in the order the MMR decoder numbers them (pass = 0 ... VL3 = 8).
enum class TFaxMode : uint8_t { Pass, Horizontal, V0, VR1, VL1, VR2, VL2, VR3, VL3, Extension, EndOfBlock };

inline constexpr int kFaxModeLookupBits = 7;

struct TFaxModeCode {
  uint8_t length = 0;
  TFaxMode mode = TFaxMode::EndOfBlock;
};

// The mode code at the front of the next 7 bits; 0000001 is the extension
// code and 0000000 (the start of an end-of-block or padding) is EndOfBlock,
// both 7 bits long.
TFaxModeCode FaxModeCode(uint32_t next7Bits);

// Offset of a1 from b1 for the vertical modes (0 for the others).
int VerticalOffset(TFaxMode mode);

// Leading zero bits of a `bits`-bit window (all of them when it is 0).
int LeadingZeros(uint32_t window, int bits);

}  // namespace orv::pdx
