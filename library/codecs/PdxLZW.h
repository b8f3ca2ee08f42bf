#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PdxFlate.h"

namespace orv::pdx {

using TPDFLZWParms = TPDFFlateParms;

// LZW as PDF uses it. One decompressor serves one stream; callers set the
// options before the call.
class TPDFLZWDecompressor {
 public:
  std::string Decompress(std::string_view data);
  // Empty when predictor 2 is asked for with Columns × Colors of zero.
  std::optional<std::string> DecompressWithParms(std::string_view data, const TPDFLZWParms& parms);
  // Bytes of the data the last decompression read, up to its end code or
  // output limit, a byte begun counting whole.
  size_t BytesRead() const { return std::min(bytePosition_ + (bitPosition_ != 0 ? 1 : 0), inputLength_); }

  bool MSBFirst = true;
  bool EarlyChange = false;
  int32_t InitialCodeSize = 9;
  // Output stops here (below the decode budget) when the caller knows how
  // much it needs.
  size_t OutputLimit = SIZE_MAX;

 private:
  static constexpr int kTableSize = 4096;

  uint32_t ReadCode();
  void ResetCodeSize();
  void Emit(const std::string& entry);

  std::string_view input_;  // the data of the decompression under way
  size_t bytePosition_ = 0;
  uint32_t bitPosition_ = 0;
  size_t inputLength_ = 0;
  uint32_t codeSize_ = 9;
  uint32_t codeMask_ = 511;
  uint32_t changeCode_ = 511;
  uint32_t clearCode_ = 256;
  uint32_t endCode_ = 257;
  uint32_t nextCode_ = 258;
  uint64_t budget_ = 0;
  std::string output_;
  std::array<std::string, kTableSize> table_;
};

}  // namespace orv::pdx
