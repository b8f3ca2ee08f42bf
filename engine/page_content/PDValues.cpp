/*
 * Reads PDF numbers, integers and number arrays into plain values, giving nullopt for a missing
 * object or a wrong type instead of a default.
 */
#include "PDValues.h"

#include "PDArray.h"
#include "PDInteger.h"
#include "PDReal.h"

namespace orv {

std::optional<double> NumberOf(const TovPDBaseObject* object) {
  if (!object) return std::nullopt;
  // An integer is widened to double; a real is converted from what its GetValue returns.
  if (object->IsInteger()) return static_cast<const TovPDInteger*>(object)->GetValue();
  if (object->IsReal()) return static_cast<double>(static_cast<const TovPDReal*>(object)->GetValue());
  return std::nullopt;
}

std::optional<int32_t> IntegerOf(const TovPDBaseObject* object) {
  // A real is refused even when it holds a whole value.
  if (!object || !object->IsInteger()) return std::nullopt;
  return static_cast<const TovPDInteger*>(object)->GetValue();
}

std::optional<std::vector<double>> NumbersOf(const TovPDBaseObject* object) {
  if (!object || !object->IsArray()) return std::nullopt;
  const auto* array = static_cast<const TovPDArray*>(object);
  std::vector<double> values;
  values.reserve(static_cast<size_t>(array->GetCount()));
  for (int32_t i = 0; i < array->GetCount(); ++i) {
    auto value = NumberOf(array->GetItem(i));
    // A single non-number item fails the whole array; no item is skipped.
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::optional<std::vector<double>> NumbersOf(const TovPDBaseObject* object, size_t count) {
  // The length is checked before any item is read: an array of 3 numbers where 4 are expected
  // fails.
  if (!object || !object->IsArray() || static_cast<const TovPDArray*>(object)->GetCount() != static_cast<int32_t>(count)) {
    return std::nullopt;
  }
  return NumbersOf(object);
}

}  // namespace orv
