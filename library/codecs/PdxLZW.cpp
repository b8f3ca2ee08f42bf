/*
 * Decodes PDF LZW data and can undo the TIFF horizontal predictor afterwards. DecompressWithParms
 * resets all per-call state, then reads variable-width codes through ReadCode. It adds one table
 * entry per code and appends output through Emit, which cuts at the budget. The code width starts
 * at the clamped InitialCodeSize and widens up to 12 bits at the point EarlyChange selects. A
 * clear code resets both the width and the next table slot.
 */
#include "PdxLZW.h"

#include <algorithm>

#include "CheckedMath.h"
#include "Limits.h"
#include "PdxClaimedOutput.h"

namespace orv::pdx {

namespace {

constexpr uint32_t kMaxCodeSize = 12;
constexpr uint32_t kLastCode = 4095;
constexpr int kTiffPredictor = 2;

}  // namespace

void TPDFLZWDecompressor::ResetCodeSize() {
  // InitialCodeSize is kept within 9 to 12.
  codeSize_ = static_cast<uint32_t>(std::clamp<int32_t>(InitialCodeSize, 9, static_cast<int32_t>(kMaxCodeSize)));
  codeMask_ = (1u << codeSize_) - 1;
  // With EarlyChange the width grows one code sooner: at 9 bits, at code 510 instead of 511.
  changeCode_ = EarlyChange ? codeMask_ - 1 : codeMask_;
}

// A code needs all its bits inside the data; the bytes of its three-byte
// window past the data read as zeros.
uint32_t TPDFLZWDecompressor::ReadCode() {
  if (bytePosition_ * 8 + bitPosition_ + codeSize_ > inputLength_ * 8) return endCode_;
  const auto byte = [this](size_t at) -> uint32_t { return at < inputLength_ ? static_cast<uint8_t>(input_[at]) : 0; };
  const uint32_t window = (byte(bytePosition_) << 16) | (byte(bytePosition_ + 1) << 8) | byte(bytePosition_ + 2);
  // With bitPosition 3 and codeSize 9, shifting right by 24-3-9 = 12 drops the trailing bits, and
  // the mask keeps the 9 code bits.
  const uint32_t code = (window >> (24 - bitPosition_ - codeSize_)) & codeMask_;
  bitPosition_ += codeSize_;
  bytePosition_ += bitPosition_ / 8;
  bitPosition_ %= 8;
  return code;
}

void TPDFLZWDecompressor::Emit(const std::string& entry) {
  // Output never exceeds budget_; an entry that would cross it is cut short.
  const size_t room = output_.size() < budget_ ? static_cast<size_t>(budget_) - output_.size() : 0;
  output_.append(entry, 0, std::min(room, entry.size()));
}

std::string TPDFLZWDecompressor::Decompress(std::string_view data) {
  TPDFLZWParms parms;
  parms.Predictor = 0;
  return *DecompressWithParms(data, parms);
}

std::optional<std::string> TPDFLZWDecompressor::DecompressWithParms(std::string_view data, const TPDFLZWParms& parms) {
  input_ = data;
  inputLength_ = data.size();
  bytePosition_ = 0;
  bitPosition_ = 0;
  // The budget is the smaller of the size-based decode budget and the caller's limit.
  budget_ = std::min<uint64_t>(limits::DecodeBudget(data.size()), OutputLimit);
  ResetCodeSize();
  // Derived from the width: at 9 bits the clear code is 256, the end code 257 and the first new
  // entry 258.
  clearCode_ = 1u << (codeSize_ - 1);
  endCode_ = clearCode_ + 1;
  nextCode_ = endCode_ + 1;
  for (auto& entry : table_) entry.clear();
  for (uint32_t b = 0; b < 256; ++b) table_[b] = std::string(1, static_cast<char>(b));
  output_.clear();
  if (OutputLimit != SIZE_MAX) ReserveClaimed(output_, static_cast<size_t>(budget_));

  uint32_t code = ReadCode();
  // A leading clear code is skipped.
  if (code == clearCode_) code = ReadCode();
  if (code != endCode_) Emit(table_[code]);
  uint32_t previous = code;
  while (code != endCode_ && output_.size() < budget_) {
    code = ReadCode();
    if (code == endCode_) break;
    if (code == clearCode_) {
      // The previous code stays: the first code after a clear fills slot 257.
      ResetCodeSize();
      nextCode_ = clearCode_ + 1;
      continue;
    }
    if (code < nextCode_) {
      const std::string& entry = table_[code];
      Emit(entry);
      // The new entry is the previous entry plus the first byte of the current one.
      if (!entry.empty()) table_[nextCode_] = table_[previous] + entry[0];
    } else {
      const std::string& before = table_[previous];
      // The code names the entry being built, so that entry is the previous one plus its own first
      // byte.
      table_[nextCode_] = before.empty() ? before : before + before[0];
      Emit(table_[nextCode_]);
    }
    if (nextCode_ == changeCode_ && codeSize_ < kMaxCodeSize) {
      ++codeSize_;
      codeMask_ = (1u << codeSize_) - 1;
      changeCode_ = EarlyChange ? codeMask_ - 1 : codeMask_;
    }
    // Once nextCode_ reaches kLastCode, it stays there.
    if (nextCode_ < kLastCode) ++nextCode_;
    previous = code;
  }
  input_ = {};
  TrimClaimed(output_);
  if (parms.Predictor != kTiffPredictor) return std::move(output_);

  // Each byte gets the byte Colors positions earlier in its row added to it. Colors 3 turns the
  // row 10 20 30 1 1 1 into 10 20 30 11 21 31. A trailing partial row is left as it is.
  const std::optional<uint64_t> rowBytes = CheckedMul(parms.Columns, parms.Colors);
  if (!rowBytes || *rowBytes == 0) return std::nullopt;
  const auto colors = static_cast<size_t>(parms.Colors);
  const auto width = static_cast<size_t>(*rowBytes);
  const size_t rows = output_.size() / width;
  for (size_t r = 0; r < rows; ++r) {
    char* row = output_.data() + r * width;
    for (size_t i = colors; i < width; ++i) row[i] = static_cast<char>(row[i] + row[i - colors]);
  }
  return std::move(output_);
}

}  // namespace orv::pdx
