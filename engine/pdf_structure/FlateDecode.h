#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "DecodeBudget.h"
#include "DecodeIntf.h"
#include "Predictor.h"

namespace orv {

class TovStream;

// The engine's own inflater for zlib data (RFC 1950 around RFC 1951 deflate),
// pulled one literal, match or stored piece at a time through a 32 KB ring.
// The Adler-32 checksum is never read; corrupt or truncated data ends the
// output after what was decoded so far.
class TovFlateDecode : public TovDecode {
 public:
  // source: the compressed bytes; predictorInput: the filter stream whose
  // GetRawChar bypasses the predictor. Both borrowed.
  TovFlateDecode(TovStream& predictorInput, TovStream* source, int32_t predictor, int32_t columns,
                 int32_t colors, int32_t bitsPerComponent);
  ~TovFlateDecode() override;

  int32_t LookChar() override;
  int32_t GetChar() override;
  int32_t GetRawChar() override;
  void Reset() override;
  TovDecodeBudget* GetBudget() override { return &budget_; }

  // One canonical Huffman code as a table indexed by the next maxLen input
  // bits (least significant bit first).
  struct THuffmanTable {
    struct TEntry {
      uint8_t length = 0;  // 0: no code has these bits
      uint16_t symbol = 0;
    };
    std::vector<TEntry> entries;
    int32_t maxLen = 0;
  };

 private:
  int32_t RawLookChar();
  void Fill();
  void FillCompressed();
  void FillStored();
  bool StartBlock();
  bool StartStoredBlock();
  bool ReadDynamicTables();
  bool ReadCodeLengths(const THuffmanTable& codeLengthCode, std::span<uint8_t> lengths);
  void Fail();

  int32_t ReadBits(int32_t count);
  int32_t ReadSymbol(const THuffmanTable& table);
  bool NeedBits(int32_t count);
  int32_t ReadSourceByte();

  TovStream* source_;
  std::array<uint8_t, 32768> window_{};
  int32_t index_ = 0;
  int32_t remain_ = 0;
  uint32_t bitBuffer_ = 0;
  int32_t bitCount_ = 0;
  bool compressedBlock_ = false;
  int32_t storedLength_ = 0;
  bool endOfBlock_ = true;
  bool endOfData_ = true;
  // The current block's codes: the fixed ones or the dynamic ones below.
  const THuffmanTable* literalTable_ = nullptr;
  const THuffmanTable* distanceTable_ = nullptr;
  THuffmanTable dynamicLiteralTable_;
  THuffmanTable dynamicDistanceTable_;
  TovDecodeBudget budget_;
  std::unique_ptr<TovStreamPredictor> predictor_;
};

}  // namespace orv
