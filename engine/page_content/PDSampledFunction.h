/*
 * Declares the type 0 sampled function. It holds the sizes, Encode intervals, factors and strides
 * per input, the Decode intervals per output, and the scaled samples actually read. corners_ is
 * mutable scratch, so the const Transform writes into the instance.
 */
#pragma once

#include <vector>

#include "PDFunction.h"

namespace orv {

class TovPDStream;

// Type 0: a table of samples interpolated multilinearly.
class TovPDSampledFunction : public TovPDFunction {
 public:
  // Read rejects functions with more inputs than this.
  static constexpr int32_t kMaxInputs = 16;

  TovPDSampledFunction() = default;
  explicit TovPDSampledFunction(TovPDStream& stream);
  std::unique_ptr<TovPDFunction> Copy() const override { return std::make_unique<TovPDSampledFunction>(); }
  int32_t GetKind() const override { return 1; }
  void Transform(const TValues& inputs, TValues& outputs) const override;
  bool IsOk() const override { return ok_; }
  // Samples read from the data and held: never more than it holds.
  size_t HeldSamples() const { return samples_.size(); }

 private:
  bool Read(TovPDStream& stream);
  bool ReadSize(const TovPDDictionary& dictionary);
  bool ReadEncodeDecode(const TovPDDictionary& dictionary);
  bool ReadSamples(TovPDStream& stream, int32_t bitsPerSample);

  // The number of samples along each input; at least 1 once Read succeeds.
  std::array<int32_t, kMaxValues> size_{};
  std::array<TInterval, kMaxValues> encode_{};
  std::array<TInterval, kMaxValues> decode_{};
  // The Encode extent divided by the Domain extent, per input; 0 for an empty Domain.
  std::array<double, kMaxValues> factor_{};
  std::array<size_t, kMaxValues> stride_{};
  // The sample count that Size and the output count claim; the data may fill fewer.
  uint64_t claimed_ = 0;
  std::vector<double> samples_;
  mutable std::vector<double> corners_;
  bool ok_ = false;
};

}  // namespace orv
