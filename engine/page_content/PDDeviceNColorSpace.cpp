/*
 * Reads a DeviceN array of names, alternate space and tint transform, and converts colours by
 * running the tint transform and handing the result to the alternate space. Nested spaces and
 * functions are read one depth deeper.
 */
#include "PDDeviceNColorSpace.h"

#include <algorithm>

#include "PDArray.h"
#include "PDName.h"
#include "PDSeparationColorSpace.h"

namespace orv {

TovPDDeviceNColorSpace::TovPDDeviceNColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document)
    : TovPDColorSpace(object, document) {
  Read(depth);
}

void TovPDDeviceNColorSpace::Read(int32_t depth) {
  int32_t count = ArrayCount();
  TovPDBaseObject* names = ArrayItem(1);
  // A wrong array length or names entry leaves no names, so the space has zero components and no
  // alternate.
  if ((count != 4 && count != 5) || !names || !names->IsArray()) return;
  const auto* array = static_cast<const TovPDArray*>(names);
  // At most kMaxColorComponents names are read; further names are ignored.
  int32_t n = std::min(array->GetCount(), kMaxColorComponents);
  std::vector<std::string> read;
  for (int32_t i = 0; i < n; ++i) {
    const TovPDBaseObject* name = array->GetItem(i);
    // A single non-name item drops every name read so far.
    if (!name || !name->IsName()) return;
    read.push_back(static_cast<const TovPDName*>(name)->GetValue());
  }
  names_ = std::move(read);
  alternate_ = CreateColorSpace(ArrayItem(2), "", depth + 1, GetDocument());
  tint_ = TovPDFunction::SharedFunction(ArrayItem(3), GetDocument(), depth + 1);
  // Without a tint transform the alternate is dropped too, so the conversions below leave their
  // output untouched instead of calling a missing function.
  if (!tint_) alternate_.reset();
}

void TovPDDeviceNColorSpace::GetDefaultColor(TovPDColor& components) const {
  // Every colorant starts at full tint.
  std::fill_n(components.begin(), names_.size(), kFixedOne);
}

TovPDColor TovPDDeviceNColorSpace::Transformed(const TovPDColor& components) const {
  return TransformTints(*tint_, components, GetComponentCount());
}

void TovPDDeviceNColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  if (alternate_) alternate_->GetGray(Transformed(components), gray);
}

void TovPDDeviceNColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  if (alternate_) alternate_->GetRGB(Transformed(components), rgb);
}

void TovPDDeviceNColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  if (alternate_) alternate_->GetCMYK(Transformed(components), cmyk);
}

std::unique_ptr<TovPDColorSpace> TovPDDeviceNColorSpace::Copy() const {
  // The copy reads the object again, starting from depth 0.
  return std::make_unique<TovPDDeviceNColorSpace>(object_, 0, document_);
}

}  // namespace orv
