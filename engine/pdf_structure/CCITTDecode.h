#pragma once

#include <cstdint>
#include <vector>

#include "DecodeBudget.h"
#include "DecodeIntf.h"

namespace orv {

class TovStream;

// Decodes ITU-T T.4 (Group 3, one- or two-dimensional) and T.6 (Group 4) fax
// data into rows of packed one-bit pixels, most significant bit first, each
// row padded to a whole byte. A white pixel is a 1 bit unless BlackIs1.
// Bad data never throws: unknown run codes count as runs of 1, rows of the
// wrong length are trimmed or completed, an unknown mode code ends the image.
class TovCCITTDecode : public TovDecode {
 public:
  // source is borrowed. k < 0: T.6; k = 0: T.4 one-dimensional; k > 0: T.4
  // two-dimensional with a tag bit after each end-of-line. Raises
  // ExOutofMemory when the row is wider than the engine handles.
  TovCCITTDecode(TovStream* source, int32_t k, bool endOfLine, bool encodedByteAlign, int32_t columns,
                 int32_t rows, bool endOfBlock, bool blackIs1);

  int32_t LookChar() override;
  int32_t GetChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

 private:
  int32_t LookBits(int32_t count);
  void SkipBits(int32_t count);
  void AlignToByte();
  int32_t SkipFillBits();
  int32_t ReadRun(bool black);

  bool DecodeRow();
  bool DecodeTwoDimensionalRow();
  void DecodeOneDimensionalRow();
  void AppendChange(int32_t position);
  void MoveB1On(int32_t position);
  bool FinishRow();
  bool ResyncAfterBadRow();
  void SkipReturnToControl();
  int32_t NextByte();
  TovStream& Source();

  TovStream* source_;
  int32_t k_;
  bool endOfLine_;
  bool encodedByteAlign_;
  int32_t columns_;
  int32_t rows_;
  bool endOfBlock_;
  bool blackIs1_;

  bool eof_ = false;
  bool nextLine2D_ = false;
  bool rowError_ = false;
  int32_t row_ = 0;
  uint32_t bitBuffer_ = 0;
  int32_t bitCount_ = 0;
  // Changing elements: positions where the colour changes, the first run
  // white, ended by an element equal to columns_. Positions only grow.
  std::vector<int32_t> refLine_;     // columns_ + 3 slots
  int32_t b1_ = 0;
  std::vector<int32_t> codingLine_;  // columns_ + 2 slots
  int32_t a0_ = 0;                   // last element written; its parity is the colour
  int32_t outPos_ = 0;               // next pixel of the row to hand out
  int32_t outRun_ = 0;               // run holding outPos_
  int32_t buffered_ = -1;
  TovDecodeBudget budget_;
};

}  // namespace orv
