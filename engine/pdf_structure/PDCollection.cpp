/*
 * Maps object numbers to borrowed objects. Adding a number already present replaces its entry, and
 * Get answers nullptr for unknown numbers.
 */
#include "PDCollection.h"

#include "PDBaseExceptions.h"
#include "PDBaseObject.h"

namespace orv {

void TovPDCollection::Add(TovPDBaseObject* object) {
  if (!object || object->GetObjectNumber() < 0) throw PDBaseExceptions::ExInvalidObject();
  objects_[object->GetObjectNumber()] = object;
}

TovPDBaseObject* TovPDCollection::Get(int32_t objectNumber) const {
  auto found = objects_.find(objectNumber);
  return found == objects_.end() ? nullptr : found->second;
}

}  // namespace orv
