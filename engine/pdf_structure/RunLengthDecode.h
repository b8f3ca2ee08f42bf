#pragma once

#include <array>
#include <cstdint>

#include "DecodeBudget.h"
#include "DecodeIntf.h"

namespace orv {

class TovStream;

// RunLengthDecode of ISO 32000-1 7.4.5: a length byte below 128 copies the
// next length + 1 bytes, one above 128 repeats the next byte 257 - length
// times, 128 ends the data.
class TovRunLengthDecode : public TovDecode {
 public:
  // source is borrowed.
  explicit TovRunLengthDecode(TovStream* source);

  int32_t LookChar() override;
  int32_t GetChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

 private:
  bool Fill();

  TovStream* source_;
  std::array<uint8_t, 128> run_{};
  int32_t index_ = 0;
  int32_t count_ = 0;
  bool end_ = false;
  TovDecodeBudget budget_;
};

}  // namespace orv
