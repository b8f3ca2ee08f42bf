/*
 * Declares the DeviceN colour space, whose component count is the number of colorant names read.
 * It owns its alternate space and shares ownership of its tint transform; the accessors expose
 * both, either of which may be null when the array was unusable.
 */
#pragma once

#include <string>
#include <vector>

#include "PDColorSpace.h"
#include "PDFunction.h"

namespace orv {

// Several colorants, converted through the tint transform into the alternate space.
class TovPDDeviceNColorSpace : public TovPDColorSpace {
 public:
  TovPDDeviceNColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document);
  void GetDefaultColor(TovPDColor& components) const override;
  int32_t GetComponentCount() const override { return static_cast<int32_t>(names_.size()); }
  TovPDColorSpaceKind GetKind() const override { return TovPDColorSpaceKind::DeviceN; }
  void GetGray(const TovPDColor& components, TovPDColor& gray) const override;
  void GetRGB(const TovPDColor& components, TovPDColor& rgb) const override;
  void GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const override;
  std::unique_ptr<TovPDColorSpace> Copy() const override;

  const std::vector<std::string>& GetColorantNames() const { return names_; }
  TovPDColorSpace* GetAlternate() const { return alternate_.get(); }
  const TovPDFunction* GetTintFunction() const { return tint_.get(); }

 private:
  void Read(int32_t depth);
  TovPDColor Transformed(const TovPDColor& components) const;

  // Empty when the array was rejected, which makes the component count zero.
  std::vector<std::string> names_;
  std::unique_ptr<TovPDColorSpace> alternate_;
  // Shared ownership, so the function may also be held elsewhere.
  std::shared_ptr<const TovPDFunction> tint_;
};

}  // namespace orv
