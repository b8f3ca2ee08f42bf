#pragma once

#include <cstdint>

#include "DecodeBudget.h"
#include "DecodeIntf.h"

namespace orv {

class TovStream;

// ASCIIHexDecode of ISO 32000-1 7.4.2: pairs of hexadecimal digits, white
// space skipped, ">" ends the data; a lone last digit is followed by 0.
class TovASCIIHexDecode : public TovDecode {
 public:
  // source is borrowed.
  explicit TovASCIIHexDecode(TovStream* source);

  int32_t LookChar() override;
  int32_t GetChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

 private:
  int32_t NextCharacter();

  TovStream* source_;
  int32_t buffered_ = -1;
  bool end_ = false;
  TovDecodeBudget budget_;
};

}  // namespace orv
