#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "PdxJBIG2Reader.h"

namespace orv::pdx {

using TJBIG2IntegerArray = std::vector<int32_t>;

// One context table of the arithmetic decoder: per context the probability
// state index and the MPS bit, kept as index * 2 + MPS (0 after a reset).
// A table larger than any region template's keeps only the contexts used:
// the symbol-ID table grows with the symbol count a dictionary announces,
// and a code walks only one context a bit.
class TArithmeticDecoderStats {
 public:
  explicit TArithmeticDecoderStats(uint32_t size);
  uint32_t Size() const { return size_; }
  void Reset();
  void CopyFrom(const TArithmeticDecoderStats& other);
  int32_t& operator[](uint32_t context) { return sparse_ ? used_[context] : entries_[context]; }

 private:
  uint32_t size_;
  bool sparse_;
  TJBIG2IntegerArray entries_;
  std::unordered_map<uint32_t, int32_t> used_;
};

// One state of the probability estimation: Qe, the next state after an MPS
// and after an LPS, and whether an LPS swaps the MPS.
struct TQeEntry {
  uint32_t qe;
  uint8_t nmps, nlps, switchMps;
};
inline constexpr int kQeStates = 47;
const TQeEntry& QeState(int index);

// The integer decoding procedures, one context table each.
enum class TIntegerProcedure { IADH, IADW, IAEX, IAAI, IADT, IAIT, IAFS, IADS, IARDX, IARDY, IARDW, IARDH, IARI };
inline constexpr int kIntegerProcedureCount = 13;

// Generic region templates 0 to 3, refinement templates 0 and 1.
uint32_t GenericContextCount(int templateNumber);
uint32_t RefinementContextCount(int templateNumber);

// The MQ arithmetic decoder with the integer and symbol-ID procedures. It
// reads through the stream reader it shares with the segment stream.
class TArithmeticDecoder {
 public:
  explicit TArithmeticDecoder(TStreamReader& reader);

  void Start();
  int DecodeBit(TArithmeticDecoderStats& stats, uint32_t context);
  // Empty for OOB (sign 1 with a value of 0).
  std::optional<int64_t> DecodeInt(TIntegerProcedure procedure);
  int64_t DecodeIAID(int codeLength);

  void ResetGenericStats(int templateNumber, const TArithmeticDecoderStats* retained);
  void ResetRefinementStats(int templateNumber, const TArithmeticDecoderStats* retained);
  void ResetIntStats(int codeLength);

  TArithmeticDecoderStats& GenericStats() { return genericStats_; }
  TArithmeticDecoderStats& RefinementStats() { return refinementStats_; }

 private:
  void ByteIn();
  void RenormD();
  uint32_t DecodeIntBits(TArithmeticDecoderStats& stats, int count);

  TStreamReader& reader_;
  uint64_t b_ = 0, b1_ = 0, c_ = 0, a_ = 0;
  int64_t prev_ = 1;
  int ct_ = 0;
  TArithmeticDecoderStats genericStats_{2};
  TArithmeticDecoderStats refinementStats_{2};
  std::vector<TArithmeticDecoderStats> intStats_;
  TArithmeticDecoderStats iaidStats_{2};
};

}  // namespace orv::pdx
