#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// zlib glue of the pro engine and the PNG and TIFF predictors.
namespace orv::pdx {

struct TPDFFlateParms {
  int32_t Predictor = 1;
  int32_t Colors = 1;
  int32_t BitsPerComponent = 8;
  int32_t Columns = 1;
};

// zlib-format data inflated. Damage, a preset-dictionary request or the
// decode budget ends it with the bytes produced so far; a failure that
// produces nothing gives "".
std::string InflateString(std::string_view data);
// zlib-format data at the default level; "" for empty data or a failure.
std::string DeflateString(std::string_view data);
// Inflated, then the predictor undone. Empty when the parameters give rows
// of no bytes (or of more than the row limit).
std::optional<std::string> InflateWithPredictor(std::string_view data, const TPDFFlateParms& parms);
uint8_t PaethPredictor(uint8_t left, uint8_t up, uint8_t upLeft);
// Bytes of one predictor row, or empty when it has none or too many.
std::optional<int64_t> PredictorRowBytes(int32_t bitsPerComponent, int32_t colors, int32_t columns);

}  // namespace orv::pdx
