#pragma once

#include <cstdint>
#include <vector>

namespace orv {

class TovStream;

// Undoes the TIFF predictor 2 or the PNG predictors 10 to 15 (ISO 32000-1
// 7.4.4.4) row by row for the Flate and LZW filters. Reads its input through
// GetRawChar of the filter stream, which bypasses this stage.
class TovStreamPredictor {
 public:
  // input is borrowed: the filter stream owns the decoder that owns this.
  TovStreamPredictor(TovStream& input, int32_t predictor, int32_t colors, int32_t columns,
                     int32_t bitsPerComponent);

  // False when the parameters are unusable; the filter then drops the stage.
  bool IsOk() const { return ok_; }
  int32_t GetChar();
  int32_t LookChar();
  // Forgets the rows of an earlier pass.
  void Reset();

 private:
  bool NextRow();
  void UndoPngRow(int32_t algorithm, const std::vector<uint8_t>& above);
  void UndoTiffRow();

  TovStream& input_;
  int32_t predictor_;
  int32_t columns_;
  int32_t colors_;
  int32_t bits_;
  bool ok_ = false;
  bool end_ = false;
  int32_t pixelBytes_ = 0;
  int32_t rowBytes_ = 0;
  // The first pixelBytes_ bytes stay zero: the pixel left of the first one.
  std::vector<uint8_t> row_;
  int32_t position_ = 0;
};

}  // namespace orv
