#pragma once

#include <cstdint>
#include <unordered_map>

#include "ovObject.h"

namespace orv {

class TovPDBaseObject;

// The base document's object cache: objects by object number, for direct
// lookups. Owns nothing; the base document owns what it holds. Only the
// objects fetched cost memory, however high their numbers.
class TovPDCollection : public TovObject {
 public:

  // Stores object under its object number, replacing an earlier one. Raises
  // PDBaseExceptions::ExInvalidObject for nullptr or a direct object.
  void Add(TovPDBaseObject* object);
  // The object with that number, or nullptr.
  TovPDBaseObject* Get(int32_t objectNumber) const;

 private:
  std::unordered_map<int32_t, TovPDBaseObject*> objects_;
};

}  // namespace orv
