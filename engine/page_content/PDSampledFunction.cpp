/*
 * Type 0 sampled function. Reading checks Domain, Range, Size, BitsPerSample, Encode and Decode,
 * then unpacks the samples scaled to 0..1. Transform maps each input through Encode into table
 * coordinates and interpolates between the 2^m surrounding samples. It then applies Decode and
 * clips to the Range. The steps of Read depend on their order: ReadSize sets the strides, the
 * sizes and the claimed count that ReadEncodeDecode, ReadSamples and Transform use.
 */
#include "PDSampledFunction.h"

#include <algorithm>
#include <cmath>

#include "CheckedMath.h"
#include "Exception.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDStream.h"
#include "PDValues.h"

namespace orv {

namespace {

// Reads samples of any width up to 32 bits, most significant bit first.
class TBitReader {
 public:
  explicit TBitReader(TovPDStream& stream) : stream_(stream) {}

  // Returns false when the stream ends before all bits arrive; value then holds only a partial
  // sample.
  bool Read(int32_t bits, uint32_t& value) {
    value = 0;
    while (bits > 0) {
      if (available_ == 0) {
        int32_t byte = stream_.GetChar();
        if (byte < 0) return false;
        current_ = static_cast<uint32_t>(byte);
        available_ = 8;
      }
      int32_t take = std::min(bits, available_);
      // Takes the highest unread bits of the current byte. Example: byte 181 (10110101) with 4
      // bits wanted gives 1011 = 11 and leaves 0101 for the next read.
      uint32_t chunk = (current_ >> (available_ - take)) & ((1u << take) - 1);
      value = take == 32 ? chunk : (value << take) | chunk;
      available_ -= take;
      bits -= take;
    }
    return true;
  }

 private:
  TovPDStream& stream_;
  uint32_t current_ = 0;
  int32_t available_ = 0;
};

}  // namespace

TovPDSampledFunction::TovPDSampledFunction(TovPDStream& stream) { ok_ = Read(stream); }

bool TovPDSampledFunction::Read(TovPDStream& stream) {
  const TovPDDictionary* dictionary = stream.GetDictionary();
  // kMaxInputs bounds m_, so the table of 2^m corners holds at most 65536 entries.
  if (!dictionary || !ReadDomainAndRange(*dictionary) || !hasRange_ || m_ > kMaxInputs) return false;
  if (!ReadSize(*dictionary)) return false;
  auto bits = IntegerOf(dictionary->GetValue("BitsPerSample"));
  // ISO 32000-1 Table 39 allows 1, 2, 4, 8, 12, 16, 24 and 32.
  if (!bits || *bits < 1 || *bits > 32) return false;
  if (!ReadEncodeDecode(*dictionary)) return false;
  return ReadSamples(stream, *bits);
}

bool TovPDSampledFunction::ReadSize(const TovPDDictionary& dictionary) {
  const TovPDBaseObject* value = dictionary.GetValue("Size");
  if (!value || !value->IsArray() || static_cast<const TovPDArray*>(value)->GetCount() != m_) return false;
  const auto* array = static_cast<const TovPDArray*>(value);
  // Samples are laid out with the outputs varying fastest. stride_[0] is n_, and each later stride
  // multiplies by the previous size. Example: n = 3 and Size [4 5] give strides 3 and 12, and 60
  // samples claimed.
  stride_[0] = static_cast<size_t>(n_);
  uint64_t total = static_cast<uint64_t>(n_);
  for (int32_t i = 0; i < m_; ++i) {
    auto size = IntegerOf(array->GetItem(i));
    if (!size || *size < 1) return false;
    size_[i] = *size;
    auto product = CheckedMul(total, *size);
    // An overflow, or a total past limits::kMaxFunctionSamples, rejects the function before any
    // memory is spent.
    if (!product || *product > limits::kMaxFunctionSamples) return false;
    total = *product;
    if (i + 1 < m_) stride_[i + 1] = stride_[i] * static_cast<size_t>(*size);
  }
  claimed_ = total;
  // Scratch space for one value per corner of the interpolation cell, 2^m in all.
  corners_.assign(size_t{1} << m_, 0.0);
  return true;
}

bool TovPDSampledFunction::ReadEncodeDecode(const TovPDDictionary& dictionary) {
  const TovPDBaseObject* encode = dictionary.GetValue("Encode");
  if (!encode) {
    // The default Encode spans the whole table: Size 5 encodes to 0..4.
    for (int32_t i = 0; i < m_; ++i) encode_[i] = {0.0, size_[i] - 1.0};
  } else if (encode->IsArray() && static_cast<const TovPDArray*>(encode)->GetCount() == 2 * m_) {
    auto numbers = NumbersOf(encode);
    if (!numbers) return false;
    for (int32_t i = 0; i < m_; ++i) encode_[i] = {(*numbers)[2 * i], (*numbers)[2 * i + 1]};
  }
  for (int32_t i = 0; i < m_; ++i) {
    double extent = domain_[i].second - domain_[i].first;
    // An empty domain maps every input to the first sample instead of dividing by zero.
    factor_[i] = extent == 0.0 ? 0.0 : (encode_[i].second - encode_[i].first) / extent;
  }
  const TovPDBaseObject* decode = dictionary.GetValue("Decode");
  if (!decode) {
    // Without Decode, the Range serves as the decode intervals.
    decode_ = range_;
  } else if (decode->IsArray() && static_cast<const TovPDArray*>(decode)->GetCount() == 2 * n_) {
    auto numbers = NumbersOf(decode);
    if (!numbers) return false;
    for (int32_t j = 0; j < n_; ++j) decode_[j] = {(*numbers)[2 * j], (*numbers)[2 * j + 1]};
  }
  return true;
}

bool TovPDSampledFunction::ReadSamples(TovPDStream& stream, int32_t bitsPerSample) {
  // maximum is 2^bits - 1: with 8 bits it is 255, so sample 255 reads as 1.0 and sample 0 as 0.0.
  double maximum = std::ldexp(1.0, bitsPerSample) - 1.0;
  try {
    stream.Reset();
    TBitReader reader(stream);
    uint32_t value = 0;
    // Only what the data holds is kept: a claimed size costs nothing until
    // its samples are there.
    while (samples_.size() < claimed_ && reader.Read(bitsPerSample, value)) samples_.push_back(value / maximum);
  } catch (const TException&) {
    return false;
  }
  return true;
}

void TovPDSampledFunction::Transform(const TValues& inputs, TValues& outputs) const {
  std::array<int32_t, kMaxValues> low{};
  std::array<int32_t, kMaxValues> high{};
  std::array<double, kMaxValues> fraction{};
  for (int32_t i = 0; i < m_; ++i) {
    // Example: Domain [0 1] with Encode [0 4] gives factor 4, so input 0.6 maps to 2.4: low 2,
    // high 3, fraction 0.4.
    double e = encode_[i].first + factor_[i] * (inputs[i] - domain_[i].first);
    // A NaN lands on sample 0, and coordinates beyond the table are held at its first or last
    // sample.
    e = std::clamp(std::isnan(e) ? 0.0 : e, 0.0, size_[i] - 1.0);
    low[i] = static_cast<int32_t>(e);
    // On the last sample, high stays on it so no index runs past the table; the fraction there is
    // 0.
    high[i] = low[i] + 1 < size_[i] ? low[i] + 1 : low[i];
    fraction[i] = e - low[i];
  }
  size_t cornerCount = size_t{1} << m_;
  for (int32_t j = 0; j < n_; ++j) {
    for (size_t corner = 0; corner < cornerCount; ++corner) {
      size_t index = static_cast<size_t>(j);
      // Bit i of corner picks high or low along input i; the index starts at j, the output's
      // offset inside one sample.
      for (int32_t i = 0; i < m_; ++i) index += ((corner >> i) & 1 ? high[i] : low[i]) * stride_[i];
      // Short data: the samples past its end are 0.
      corners_[corner] = index < samples_.size() ? samples_[index] : 0.0;
    }
    // Input 0 is bit 0 of the corner number: fold neighbours pairwise.
    for (int32_t i = 0, count = static_cast<int32_t>(cornerCount); i < m_; ++i, count /= 2) {
      for (int32_t k = 0; k < count / 2; ++k) {
        // Each pass halves the live corners along one input. With m = 2, corners 0 and 1 blend
        // into slot 0 and corners 2 and 3 into slot 1 along input 0. Those two slots then blend
        // along input 1.
        corners_[k] = corners_[2 * k] * (1.0 - fraction[i]) + corners_[2 * k + 1] * fraction[i];
      }
    }
    double v = corners_[0];
    // Decode maps 0..1 back out: Decode [0 100] turns 0.25 into 25, which is then clipped to the
    // Range.
    outputs[j] = ClipToRange(j, decode_[j].first + (decode_[j].second - decode_[j].first) * v);
  }
}

}  // namespace orv
