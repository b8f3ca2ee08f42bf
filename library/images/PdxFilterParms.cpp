/*
 * Reads a filter's /DecodeParms dictionary into the parameter sets that the Flate, LZW and fax
 * stages take. Each field comes from its key, with a default when the key or the whole dictionary
 * is missing. PredictedSize then widens a size cap on the samples to the bytes that a
 * PNG-predicted stream must hold for them.
 */
#include "PdxFilterParms.h"

#include <string>
#include <string_view>

#include "PdxStructure.h"

namespace orv::pdx {

namespace {

// Predictor values of 10 and up are the PNG predictors, whose rows each begin with a type byte;
// lower values add no bytes.
constexpr int kPngPredictors = 10;

// A key that is missing or not a boolean reads as false; the value is not resolved through
// references.
bool BoolParameter(const TPDFDictionary& parms, std::string_view key) {
  auto* value = PdxCast<TPDFBoolean>(parms.GetValue(key));
  return value && value->GetValue();
}

}  // namespace

TPDFFlateParms PredictorParms(const TPDFDictionary* parms) {
  TPDFFlateParms out;
  if (!parms) return out;
  out.Predictor = parms->GetInteger("Predictor", 1);
  out.Colors = parms->GetInteger("Colors", 1);
  out.BitsPerComponent = parms->GetInteger("BitsPerComponent", 8);
  out.Columns = parms->GetInteger("Columns", 1);
  return out;
}

size_t PredictedSize(size_t cap, const TPDFFlateParms& parms) {
  const auto rowBytes = PredictorRowBytes(parms.BitsPerComponent, parms.Colors, parms.Columns);
  if (cap == std::string::npos || parms.Predictor < kPngPredictors || !rowBytes) return cap;
  const auto row = static_cast<size_t>(*rowBytes);
  // Whole rows plus one, each one byte wider: with cap 100 and 30-byte rows, (3 + 1) * 31 = 124.
  // An unbounded cap (npos) passes through unchanged.
  return (cap / row + 1) * (row + 1);
}

// No dictionary gives true, like the default 1; any value other than 1 gives false.
bool LzwEarlyChange(const TPDFDictionary* parms) { return !parms || parms->GetInteger("EarlyChange", 1) == 1; }

TPDFFaxParms FaxParms(const TPDFDictionary* parms) {
  TPDFFaxParms out;
  if (!parms) return out;
  out.K = parms->GetInteger("K", out.K);
  out.Columns = parms->GetInteger("Columns", out.Columns);
  out.ByteAlign = BoolParameter(*parms, "EncodedByteAlign");
  out.BlackIs1 = BoolParameter(*parms, "BlackIs1");
  return out;
}

}  // namespace orv::pdx
