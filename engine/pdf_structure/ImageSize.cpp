/*
 * Reads an image dictionary's width and height, each under its full key or else its inline-image
 * abbreviation, and multiplies them through CheckedMul.
 */
#include "ImageSize.h"

#include <string_view>

#include "CheckedMath.h"
#include "PDDictionary.h"
#include "PDInteger.h"

namespace orv {

namespace {

int32_t IntegerValue(const TovPDDictionary& dictionary, std::string_view key, std::string_view abbreviation) {
  const TovPDBaseObject* value = dictionary.GetValue(key);
  if (!value) value = dictionary.GetValue(abbreviation);
  // A missing key or a non-integer value reads as 0, which ClaimedImagePixels then rejects.
  return value && value->IsInteger() ? static_cast<const TovPDInteger*>(value)->GetValue() : 0;
}

}  // namespace

std::optional<uint64_t> ClaimedImagePixels(const TovPDDictionary* dictionary) {
  if (!dictionary) return std::nullopt;
  const int32_t width = IntegerValue(*dictionary, "Width", "W");
  const int32_t height = IntegerValue(*dictionary, "Height", "H");
  if (width <= 0 || height <= 0) return std::nullopt;
  return CheckedMul(width, height);
}

}  // namespace orv
