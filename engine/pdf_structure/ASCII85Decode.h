#pragma once

#include <array>
#include <cstdint>

#include "DecodeBudget.h"
#include "DecodeIntf.h"

namespace orv {

class TovStream;

// ASCII85Decode of ISO 32000-1 7.4.3: groups of five characters "!" to "u"
// give four bytes, "z" four zeros, "~" ends the data. Other characters are
// not rejected: they count with their value less 33.
class TovASCII85Decode : public TovDecode {
 public:
  // source is borrowed.
  explicit TovASCII85Decode(TovStream* source);

  int32_t LookChar() override;
  int32_t GetChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

 private:
  bool DecodeGroup();
  int32_t NextCharacter();

  TovStream* source_;
  std::array<uint8_t, 4> bytes_{};
  int32_t index_ = 0;
  int32_t count_ = 0;
  bool end_ = false;
  TovDecodeBudget budget_;
};

}  // namespace orv
