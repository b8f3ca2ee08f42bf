/*
 * Clones the null object without its object numbers and writes it as the keyword null.
 */
#include "PDNull.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDNull::Clone() const { return std::make_unique<TovPDNull>(); }

int32_t TovPDNull::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf& xref) {
  return WriteFramed(output, onlyModified, xref, "null");
}

}  // namespace orv
