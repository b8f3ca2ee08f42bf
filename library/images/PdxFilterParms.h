#pragma once

#include <cstddef>
#include <cstdint>

#include "PdxFlate.h"

// What the image decoder and the inline image reader take from a filter's
// /DecodeParms dictionary; no dictionary gives the defaults.
namespace orv::pdx {

class TPDFDictionary;

// /Predictor, /Colors, /BitsPerComponent and /Columns of Flate and LZW data.
TPDFFlateParms PredictorParms(const TPDFDictionary* parms);
// Bytes a Flate or LZW stage must produce for cap bytes of samples: PNG
// predictor rows carry a type byte each.
size_t PredictedSize(size_t cap, const TPDFFlateParms& parms);
// LZW codes widen one code early unless /EarlyChange is 0.
bool LzwEarlyChange(const TPDFDictionary* parms);

struct TPDFFaxParms {
  int32_t K = 0;
  int32_t Columns = 1728;
  bool ByteAlign = false;
  bool BlackIs1 = false;
};
TPDFFaxParms FaxParms(const TPDFDictionary* parms);

}  // namespace orv::pdx
