/*
 * A PDF boolean, written as the keyword true or false through the shared framing.
 */
#include "PDBoolean.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDBoolean::Clone() const {
  // Keeps the value and numbers, but the copy's modified flag starts false.
  return std::make_unique<TovPDBoolean>(value_, GetObjectNumber(), GetGenerationNumber());
}

void TovPDBoolean::Assign(const TovPDBaseObject& source) {
  if (source.IsBoolean()) value_ = static_cast<const TovPDBoolean&>(source).value_;
}

int32_t TovPDBoolean::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, value_ ? "true" : "false");
}

}  // namespace orv
