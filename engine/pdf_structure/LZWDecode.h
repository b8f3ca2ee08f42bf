#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "DecodeBudget.h"
#include "DecodeIntf.h"
#include "Predictor.h"

namespace orv {

class TovStream;

// LZWDecode of ISO 32000-1 7.4.4: codes of 9 to 12 bits, most significant
// bit first; 256 clears the table, 257 ends the data. Corrupt data ends the
// output at the first code that cannot be decoded.
class TovLZWDecode : public TovDecode {
 public:
  // source: the coded bytes; predictorInput: the filter stream whose
  // GetRawChar bypasses the predictor. Both borrowed.
  TovLZWDecode(TovStream& predictorInput, TovStream* source, int32_t predictor, int32_t columns, int32_t colors,
               int32_t bitsPerComponent, int32_t earlyChange);
  ~TovLZWDecode() override;

  int32_t LookChar() override;
  int32_t GetChar() override;
  int32_t GetRawChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

 private:
  static constexpr int32_t kTableSize = 4096;

  struct TEntry {
    int32_t length = 0;
    int32_t prefix = 0;
    uint8_t last = 0;
  };

  int32_t RawLookChar();
  void ClearTable();
  int32_t ReadCode();
  bool NextString();
  void AddEntry(int32_t previousLength);
  void UpdateCodeWidth();

  TovStream* source_;
  int32_t earlyChange_;
  bool end_ = false;
  uint32_t bitBuffer_ = 0;
  int32_t bitCount_ = 0;
  std::array<TEntry, kTableSize> table_{};
  int32_t nextCode_ = 0;
  int32_t codeWidth_ = 9;
  int32_t previousCode_ = 0;
  std::array<uint8_t, kTableSize> string_{};
  int32_t stringLength_ = 0;
  int32_t stringIndex_ = 0;
  bool firstCode_ = true;
  TovDecodeBudget budget_;
  std::unique_ptr<TovStreamPredictor> predictor_;
};

}  // namespace orv
