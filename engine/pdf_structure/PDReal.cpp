/*
 * Copies, assigns and writes a real-number object, writing its value as FloatToText gives it.
 */
#include "PDReal.h"

#include "PDUtils.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDReal::Clone() const {
  return std::make_unique<TovPDReal>(value_, GetObjectNumber(), GetGenerationNumber());
}

void TovPDReal::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  // A source that is not real leaves this value as it was; only the base part is taken.
  if (source.IsReal()) value_ = static_cast<const TovPDReal&>(source).value_;
}

int32_t TovPDReal::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, FloatToText(value_));
}

}  // namespace orv
