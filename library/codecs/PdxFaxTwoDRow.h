#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PdxFaxCodes.h"

// The two-dimensional row of the fax codings, shared by the fax decoder and
// the MMR decoder of the bi-level image decoder: the coding is one, what
// each does with a code it does not take, a short list or an EOL differs.
namespace orv::pdx {

// Where a two-dimensional row reads its codes and puts what they say.
class TFaxTwoDRowSource {
 public:
  virtual ~TFaxTwoDRowSource() = default;

  // The next mode code; taken unless it is Extension or EndOfBlock.
  virtual TFaxMode ReadMode() = 0;
  // A run of the colour, its make-up codes summed and held to the row's
  // width; none ends the row.
  virtual std::optional<int64_t> ReadRun(TFaxColour colour) = 0;
  // Extension or EndOfBlock at a0; moves a0 and the colour on, or false
  // ends the row.
  virtual bool OtherMode(TFaxMode mode, int64_t& a0, TFaxColour& colour) = 0;
  // A changing element of the row; false ends the row.
  virtual bool Append(int64_t element) = 0;
  // Pixels from (at least 0) up to to are black.
  virtual void PaintBlack(int64_t from, int64_t to) = 0;
};

// Decodes one row of width pixels against the reference row's changing
// elements (nondecreasing, the first a change to black) until a0 reaches
// the end of the row or the source ends it.
void DecodeFaxTwoDRow(std::span<const int32_t> reference, int32_t width, TFaxTwoDRowSource& source);

}  // namespace orv::pdx
