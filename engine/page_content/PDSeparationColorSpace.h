#pragma once

#include <string>

#include "PDColorSpace.h"
#include "PDFunction.h"

namespace orv {

// One colorant, converted through its tint transform into the alternate space.
class TovPDSeparationColorSpace : public TovPDColorSpace {
 public:
  TovPDSeparationColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document);
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return 1; }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::Separation; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  const std::string& GetColorantName() const { return colorant_; }
  TovPDColorSpace* GetAlternate() const { return alternate_.get(); }
  const TovPDFunction* GetTintFunction() const { return tint_.get(); }

 private:
  void Read(int32_t depth);
  // The alternate's components for a tint, through the tint transform.
  TovPDColor Transformed(const TovPDColor& components) const;
  bool IsProcessColorant() const;

  std::string colorant_;
  std::unique_ptr<TovPDColorSpace> alternate_;
  std::shared_ptr<const TovPDFunction> tint_;
};

// All components through a tint transform into the alternate's components.
TovPDColor TransformTints(const TovPDFunction& function, const TovPDColor& components, int32_t count);

}  // namespace orv
