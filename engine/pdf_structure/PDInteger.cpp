/*
 * Copies, assigns and writes integer objects. Writing frames the decimal text through WriteFramed.
 */
#include "PDInteger.h"

#include <string>

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDInteger::Clone() const {
  return std::make_unique<TovPDInteger>(value_, GetObjectNumber(), GetGenerationNumber());
}

void TovPDInteger::Assign(const TovPDBaseObject& source) {
  TovPDBaseObject::Assign(source);
  // A non-integer source still assigns its base-class state, but the value stays as it was.
  if (source.IsInteger()) value_ = static_cast<const TovPDInteger&>(source).value_;
}

int32_t TovPDInteger::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, std::to_string(value_));
}

}  // namespace orv
