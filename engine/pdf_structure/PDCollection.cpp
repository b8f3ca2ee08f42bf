#include "PDCollection.h"

#include <algorithm>

#include "PDBaseExceptions.h"
#include "PDBaseObject.h"

namespace orv {

TovPDCollection::TovPDCollection(int32_t capacity) : objects_(static_cast<size_t>(std::max(capacity, 0))) {}

void TovPDCollection::Add(TovPDBaseObject* object) {
  if (!object || object->GetObjectNumber() < 0) throw PDBaseExceptions::ExInvalidObject();
  const auto number = static_cast<size_t>(object->GetObjectNumber());
  size_t capacity = objects_.size();
  while (number >= capacity) capacity += std::max<size_t>(capacity / 4, 1);
  objects_.resize(capacity);
  objects_[number] = object;
}

TovPDBaseObject* TovPDCollection::Get(int32_t objectNumber) const {
  if (objectNumber < 0 || static_cast<size_t>(objectNumber) >= objects_.size()) return nullptr;
  return objects_[static_cast<size_t>(objectNumber)];
}

}  // namespace orv
