#pragma once

#include <cstdint>
#include <vector>

// The pro engine carries raw data as byte strings (std::string); these arrays
// hold decoded samples, widths and numbers.
namespace orv::pdx {

using TPdxByteArray = std::vector<uint8_t>;
using TPdxIntegerArray = std::vector<int32_t>;
using TPdxDoubleArray = std::vector<double>;

}  // namespace orv::pdx
