/*
 * Reads one row of packed image samples at a time into raw_ and unpacks it into one byte per
 * sample. Depths of 8 are served straight from raw_, and 16-bit rows keep only each high byte in
 * row_. WholeSample then reads the full value back from raw_ of the same row.
 */
#include "PDImageStream.h"

#include <algorithm>

#include "Stream.h"

namespace orv {

TovPDImageStream::TovPDImageStream(TovStream* source, int32_t width, int32_t components, int32_t bits)
    : source_(source), bits_(bits), samplesPerRow_(static_cast<size_t>(width) * static_cast<size_t>(components)) {
  // Packed row size in bytes: 10 pixels × 3 components × 4 bits is 120 bits, or 15 bytes.
  raw_.resize((samplesPerRow_ * static_cast<size_t>(bits_) + 7) / 8);
  if (bits_ != 8) row_.resize(bits_ == 1 ? (samplesPerRow_ + 7) / 8 * 8 : samplesPerRow_);
}

void TovPDImageStream::Reset() {
  if (source_) source_->Reset();
}

std::span<const uint8_t> TovPDImageStream::ReadRow() {
  size_t got = 0;
  if (source_) {
    // A block read first; the window of an inline image answers none, so
    // what it leaves comes byte by byte.
    got = static_cast<size_t>(std::max(0, source_->ReadBuffer(raw_.data(), static_cast<int32_t>(raw_.size()))));
    for (int32_t byte; got < raw_.size() && (byte = source_->GetChar()) >= 0; ++got) {
      raw_[got] = static_cast<uint8_t>(byte);
    }
  }
  // A short read is zero-filled so a truncated stream yields black rows.
  std::fill(raw_.begin() + static_cast<std::ptrdiff_t>(got), raw_.end(), 0);
  if (bits_ == 8) return {raw_.data(), samplesPerRow_};
  const uint32_t mask = (1u << std::min(bits_, 8)) - 1;
  for (size_t i = 0; i < row_.size(); ++i) {
    if (bits_ == 16) {
      row_[i] = raw_[2 * i];
    } else {
      // 1, 2 and 4 bits divide a byte, so no sample straddles two.
      const size_t bit = i * static_cast<size_t>(bits_);
      // Samples are read from the high bits first: bits 2, sample 1 starts at bit 2 and shifts
      // right by 4.
      const size_t shift = 8 - static_cast<size_t>(bits_) - bit % 8;
      row_[i] = bit / 8 < raw_.size() ? static_cast<uint8_t>((raw_[bit / 8] >> shift) & mask) : 0;
    }
  }
  return {row_.data(), samplesPerRow_};
}

uint32_t TovPDImageStream::WholeSample(size_t i) const {
  // A 16-bit sample is stored big-endian across two bytes.
  if (bits_ == 16) return 2 * i + 1 < raw_.size() ? uint32_t{raw_[2 * i]} << 8 | raw_[2 * i + 1] : 0;
  const std::vector<uint8_t>& samples = bits_ == 8 ? raw_ : row_;
  return i < samples.size() ? samples[i] : 0;
}

}  // namespace orv
