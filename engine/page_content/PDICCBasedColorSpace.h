/*
 * Declares the ICCBased colour space. It reports N components, owns the alternate device space it
 * converts through, and keeps value bounds for up to four components. The profile stream is held
 * only by pointer and is never read.
 */
#pragma once

#include "PDColorSpace.h"

namespace orv {

class TovPDStream;

// The profile is never read: the alternate (named, or chosen by N) converts.
class TovPDICCBasedColorSpace : public TovPDColorSpace {
 public:
  TovPDICCBasedColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document);
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return n_; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::ICCBased; }
  void GetDefaultRanges(TovPDRanges& minimums, TovPDRanges& extents, int32_t maximumSample) const override;
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  TovPDColorSpace* GetAlternate() const { return alternate_.get(); }

 private:
  void Read();
  void ReadRange(const TovPDDictionary& dictionary);

  int32_t n_ = 0;
  std::unique_ptr<TovPDColorSpace> alternate_;
  // GetDefaultColor gives components past the fourth the bounds 0..1.
  std::array<double, 4> minimum_{0, 0, 0, 0};
  std::array<double, 4> maximum_{1, 1, 1, 1};
  TovPDStream* profile_ = nullptr;
};

}  // namespace orv
