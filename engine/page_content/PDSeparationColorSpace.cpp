/*
 * Separation colour space: a named colorant, an alternate space and a tint function, read from a
 * four-item array. Each conversion first turns the single tint into alternate components through
 * TransformTints, then lets the alternate space convert them. Without an alternate space, gray and
 * CMYK leave their outputs untouched.
 */
#include "PDSeparationColorSpace.h"

#include "PDName.h"

namespace orv {

// The components are fixed-point: they become doubles for the function and are converted back.
// Only as many results as the function has outputs are filled; the rest stay 0.
TovPDColor TransformTints(const TovPDFunction& function, const TovPDColor& components, int32_t count) {
  TovPDFunction::TValues inputs{};
  TovPDFunction::TValues outputs{};
  for (int32_t i = 0; i < count; ++i) inputs[i] = FixedToDouble(components[i]);
  function.Transform(inputs, outputs);
  TovPDColor result{};
  for (int32_t j = 0; j < function.GetOutputCount(); ++j) result[j] = DoubleToFixed(outputs[j]);
  return result;
}

TovPDSeparationColorSpace::TovPDSeparationColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document)
    : TovPDColorSpace(object, document) {
  Read(depth);
}

void TovPDSeparationColorSpace::Read(int32_t depth) {
  TovPDBaseObject* name = ArrayItem(1);
  // Any other shape leaves the colorant, alternate and tint empty, so the conversions below do
  // nothing.
  if (ArrayCount() != 4 || !name || !name->IsName()) return;
  colorant_ = static_cast<TovPDName*>(name)->GetValue();
  alternate_ = CreateColorSpace(ArrayItem(2), "", depth + 1, GetDocument());
  // The tint function is read only when the alternate space could be built.
  if (alternate_) tint_ = TovPDFunction::SharedFunction(ArrayItem(3), GetDocument(), depth + 1);
}

bool TovPDSeparationColorSpace::IsProcessColorant() const {
  return colorant_ == "Black" || colorant_ == "Cyan" || colorant_ == "Magenta" || colorant_ == "Yellow";
}

void TovPDSeparationColorSpace::GetDefaultColor(TovPDColor& components) const {
  // A process colorant with no tint function over a DeviceCMYK alternate takes the alternate's
  // default colour; every other case defaults to a full tint of 1.
  if (!tint_ && alternate_ && IsProcessColorant() && alternate_->GetKind() == TovPDColorSpaceKind::DeviceCMYK) {
    alternate_->GetDefaultColor(components);
    return;
  }
  components[0] = kFixedOne;
}

TovPDColor TovPDSeparationColorSpace::Transformed(const TovPDColor& components) const {
  if (tint_) return TransformTints(*tint_, components, 1);
  // Without a tint function the alternate space receives all-zero components.
  return TovPDColor{};
}

void TovPDSeparationColorSpace::GetGray(const TovPDColor& components, TovPDColor& gray) const {
  if (alternate_) alternate_->GetGray(Transformed(components), gray);
}

void TovPDSeparationColorSpace::GetCMYK(const TovPDColor& components, TovPDColor& cmyk) const {
  if (alternate_) alternate_->GetCMYK(Transformed(components), cmyk);
}

void TovPDSeparationColorSpace::GetRGB(const TovPDColor& components, TovPDColor& rgb) const {
  if (!alternate_) {
    // With a tint but no alternate the result is black; with neither, rgb is left as it was.
    if (tint_) rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  if (tint_) {
    alternate_->GetRGB(Transformed(components), rgb);
    return;
  }
  TovPDColor alternate{};
  alternate_->GetDefaultColor(alternate);
  // Black with no tint function puts its tint into the fourth component of the alternate's default
  // colour; other colorants convert that default unchanged.
  if (colorant_ == "Black") alternate[3] = components[0];
  alternate_->GetRGB(alternate, rgb);
}

std::unique_ptr<TovPDColorSpace> TovPDSeparationColorSpace::Copy() const {
  // The copy rereads the same object from depth 0, building its own alternate space and tint
  // function.
  return std::make_unique<TovPDSeparationColorSpace>(object_, 0, document_);
}

}  // namespace orv
