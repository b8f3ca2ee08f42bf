/*
 * Declares the Pattern colour space. It has zero components, converts to black in gray, RGB and
 * CMYK, and owns an optional underlying space, which GetBase exposes without passing on ownership.
 */
#pragma once

#include "PDColorSpace.h"

namespace orv {

// Patterns are not painted; the space only carries an underlying space for
// uncoloured patterns.
class TovPDPatternColorSpace : public TovPDColorSpace {
 public:
  explicit TovPDPatternColorSpace(TovPDBaseObject* object = nullptr, int32_t depth = 0,
                                  TovPDDocument* document = nullptr);
  int32_t GetComponentCount() const override { return 0; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::Pattern; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  // Does not transfer ownership; null when the object named no underlying space.
  TovPDColorSpace* GetBase() const { return base_.get(); }

 private:
  std::unique_ptr<TovPDColorSpace> base_;
};

}  // namespace orv
