#pragma once

#include <cstdint>
#include <vector>

#include "ovObject.h"

namespace orv {

class TovPDBaseObject;

// The base document's object cache: objects by object number, for direct
// lookups. Owns nothing; the base document owns what it holds.
class TovPDCollection : public TovObject {
 public:
  explicit TovPDCollection(int32_t capacity);

  // Stores object under its object number, replacing an earlier one. Raises
  // PDBaseExceptions::ExInvalidObject for nullptr or a direct object.
  void Add(TovPDBaseObject* object);
  // The object with that number, or nullptr.
  TovPDBaseObject* Get(int32_t objectNumber) const;
  int32_t GetCapacity() const { return static_cast<int32_t>(objects_.size()); }

 private:
  std::vector<TovPDBaseObject*> objects_;
};

}  // namespace orv
