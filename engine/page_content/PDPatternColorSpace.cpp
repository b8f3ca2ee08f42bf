/*
 * Gives black for every conversion of a Pattern colour. When the space's array has two items, the
 * constructor reads the second as the underlying space, one depth deeper.
 */
#include "PDPatternColorSpace.h"

namespace orv {

TovPDPatternColorSpace::TovPDPatternColorSpace(TovPDBaseObject* object, int32_t depth, TovPDDocument* document)
    : TovPDColorSpace(object, document) {
  // A one-item array, or any other count, leaves base_ null.
  if (ArrayCount() == 2) base_ = CreateColorSpace(ArrayItem(1), "", depth + 1, GetDocument());
}

void TovPDPatternColorSpace::GetGray(const TovPDColor&, TovPDColor& gray) const { gray[0] = 0; }

void TovPDPatternColorSpace::GetRGB(const TovPDColor&, TovPDColor& rgb) const { rgb[0] = rgb[1] = rgb[2] = 0; }

void TovPDPatternColorSpace::GetCMYK(const TovPDColor&, TovPDColor& cmyk) const {
  cmyk[0] = cmyk[1] = cmyk[2] = 0;
  cmyk[3] = kFixedOne;
}

std::unique_ptr<TovPDColorSpace> TovPDPatternColorSpace::Copy() const {
  // The copy rereads the same object from depth 0, so it builds a base space of its own.
  return std::make_unique<TovPDPatternColorSpace>(object_, 0, document_);
}

}  // namespace orv
