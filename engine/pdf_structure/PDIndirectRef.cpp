/*
 * Copies references and writes them as "N 0 R" without an object frame.
 */
#include "PDIndirectRef.h"

#include <string>

#include "PDBaseExceptions.h"
#include "Stream.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDIndirectRef::Clone() const {
  return std::make_unique<TovPDIndirectRef>(GetObjectNumber(), GetGenerationNumber());
}

int32_t TovPDIndirectRef::WriteTo(TovStream* output, bool onlyModified, TovPDXRefIntf&) {
  if (!output) throw PDBaseExceptions::ExInvalidStream();
  // Under onlyModified, an unchanged reference writes nothing and returns 0.
  if (onlyModified && !GetModified()) return 0;
  // The stored generation itself is reset, so the object then matches what was written.
  SetGenerationNumber(0);
  return output->WriteString(std::to_string(GetObjectNumber()) + " 0 R");
}

}  // namespace orv
