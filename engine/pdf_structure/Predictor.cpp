#include "Predictor.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "CheckedMath.h"
#include "Limits.h"
#include "Stream.h"
#include "StreamExceptions.h"

namespace orv {

namespace {

constexpr int32_t kTiff = 2;
constexpr int32_t kPngFirst = 10;

// PNG filter types once the row's tag byte is added to 10.
constexpr int32_t kPngSub = 11;
constexpr int32_t kPngUp = 12;
constexpr int32_t kPngAverage = 13;
constexpr int32_t kPngPaeth = 14;

uint8_t Paeth(int32_t left, int32_t up, int32_t upperLeft) {
  int32_t p = left + up - upperLeft;
  int32_t pa = std::abs(p - left);
  int32_t pb = std::abs(p - up);
  int32_t pc = std::abs(p - upperLeft);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(pb <= pc ? up : upperLeft);
}

// A packed sample of up to 16 bits, most significant bit first, in a row of
// bytes; bytes past the end of the row read as 0 and are never written.
class TSampleRow {
 public:
  TSampleRow(std::vector<uint8_t>& row, size_t start, int32_t bits) : row_(row), start_(start), bits_(bits) {}

  uint32_t Get(uint64_t index) const {
    auto [byte, shift] = Locate(index);
    uint32_t window = 0;
    for (size_t k = 0; k < 3; ++k) window = (window << 8) | ByteAt(byte + k);
    return (window >> shift) & Mask();
  }
  void Put(uint64_t index, uint32_t value) {
    auto [byte, shift] = Locate(index);
    for (size_t k = 0; k < 3 && byte + k < row_.size(); ++k) {
      int32_t keepShift = shift - 8 * (2 - static_cast<int32_t>(k));
      uint32_t mask = keepShift >= 0 ? Mask() << keepShift : Mask() >> -keepShift;
      uint32_t bitsHere = keepShift >= 0 ? value << keepShift : value >> -keepShift;
      row_[byte + k] = static_cast<uint8_t>((row_[byte + k] & ~mask) | (bitsHere & mask));
    }
  }

 private:
  uint32_t Mask() const { return (1u << bits_) - 1; }
  // Byte holding the sample's first bit, and the right shift of the sample
  // inside the 24-bit window starting at that byte.
  std::pair<size_t, int32_t> Locate(uint64_t index) const {
    uint64_t bit = index * static_cast<uint64_t>(bits_);
    return {start_ + static_cast<size_t>(bit / 8), 24 - static_cast<int32_t>(bit % 8) - bits_};
  }
  uint32_t ByteAt(size_t i) const { return i < row_.size() ? row_[i] : 0; }

  std::vector<uint8_t>& row_;
  size_t start_;
  int32_t bits_;
};

}  // namespace

TovStreamPredictor::TovStreamPredictor(TovStream& input, int32_t predictor, int32_t colors, int32_t columns,
                                       int32_t bitsPerComponent)
    : input_(input), predictor_(predictor), columns_(columns), colors_(colors), bits_(bitsPerComponent) {
  // Zero, negative or absurd sizes would make rows of no or unbounded size.
  if (columns_ <= 0 || colors_ <= 0 || colors_ > limits::kMaxColorComponents || bits_ <= 0 ||
      bits_ > limits::kMaxBitsPerComponent)
    return;
  auto rowBits = CheckedMul(columns_, colors_, bits_);
  if (!rowBits || (*rowBits + 7) / 8 > static_cast<uint64_t>(limits::kMaxPredictorRowBytes)) return;
  pixelBytes_ = (colors_ * bits_ + 7) / 8;
  rowBytes_ = pixelBytes_ + static_cast<int32_t>((*rowBits + 7) / 8);
  try {
    row_.assign(static_cast<size_t>(rowBytes_), 0);
  } catch (const std::bad_alloc&) {
    throw StreamExceptions::ExOutofMemory();
  }
  position_ = rowBytes_;
  ok_ = true;
}

void TovStreamPredictor::Reset() {
  std::fill(row_.begin(), row_.end(), 0);
  position_ = rowBytes_;
  end_ = false;
}

int32_t TovStreamPredictor::LookChar() {
  if (end_ || !ok_) return -1;
  if (position_ >= rowBytes_ && !NextRow()) return -1;
  return row_[static_cast<size_t>(position_)];
}

int32_t TovStreamPredictor::GetChar() {
  int32_t c = LookChar();
  if (c >= 0) ++position_;
  return c;
}

bool TovStreamPredictor::NextRow() {
  int32_t algorithm = predictor_;
  if (predictor_ >= kPngFirst) {
    int32_t tag = input_.GetRawChar();
    if (tag < 0) {
      end_ = true;
      return false;
    }
    algorithm = kPngFirst + tag;
  }
  const std::vector<uint8_t> above = row_;
  for (size_t i = static_cast<size_t>(pixelBytes_); i < row_.size(); ++i) {
    int32_t c = input_.GetRawChar();
    // A partial last row is dropped: its missing bytes cannot be predicted.
    if (c < 0) {
      end_ = true;
      return false;
    }
    row_[i] = static_cast<uint8_t>(c);
  }
  if (predictor_ == kTiff)
    UndoTiffRow();
  else
    UndoPngRow(algorithm, above);
  position_ = pixelBytes_;
  return true;
}

void TovStreamPredictor::UndoPngRow(int32_t algorithm, const std::vector<uint8_t>& above) {
  const size_t back = static_cast<size_t>(pixelBytes_);
  for (size_t i = back; i < row_.size(); ++i) {
    int32_t left = row_[i - back];
    int32_t up = above[i];
    int32_t sum = row_[i];
    switch (algorithm) {
      case kPngSub: sum += left; break;
      case kPngUp: sum += up; break;
      case kPngAverage: sum += (left + up) / 2; break;
      case kPngPaeth: sum += Paeth(left, up, above[i - back]); break;
      default: break;  // None, and tags above 4 that name no filter
    }
    row_[i] = static_cast<uint8_t>(sum);
  }
}

// TIFF 6.0 horizontal differencing: each sample adds the same component of
// the pixel to its left; padding bits at the row end keep their value.
void TovStreamPredictor::UndoTiffRow() {
  TSampleRow samples(row_, static_cast<size_t>(pixelBytes_), bits_);
  const uint64_t count = static_cast<uint64_t>(columns_) * static_cast<uint64_t>(colors_);
  const uint32_t mask = (1u << bits_) - 1;
  for (uint64_t k = static_cast<uint64_t>(colors_); k < count; ++k)
    samples.Put(k, (samples.Get(k) + samples.Get(k - static_cast<uint64_t>(colors_))) & mask);
}

}  // namespace orv
