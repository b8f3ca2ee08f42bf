/*
 * Makes a fresh malformed-input token, numbered 0, 0, as each copy.
 */
#include "PDError.h"

namespace orv {

std::unique_ptr<TovPDBaseObject> TovPDError::Clone() const { return std::make_unique<TovPDError>(); }

}  // namespace orv
