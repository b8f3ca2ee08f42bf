#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace orv {

class TovPDBaseObject;
class TovPDArray;

// Numeric readings of PDF values shared by the functions, colour spaces and
// images: integers and reals both count as numbers.
std::optional<double> NumberOf(const TovPDBaseObject* object);
std::optional<int32_t> IntegerOf(const TovPDBaseObject* object);

// Every item of an array as a number; empty when the value is not an array
// or an item is not a number.
std::optional<std::vector<double>> NumbersOf(const TovPDBaseObject* object);

// As NumbersOf, but only for an array of exactly count numbers.
std::optional<std::vector<double>> NumbersOf(const TovPDBaseObject* object, size_t count);

}  // namespace orv
