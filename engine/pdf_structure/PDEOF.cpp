/*
 * Makes a fresh end-of-data token, numbered 0, 0, as each copy.
 */
#include "PDEOF.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDEOF::Clone() const { return std::make_unique<TovPDEOF>(); }

}  // namespace orv
