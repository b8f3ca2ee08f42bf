#pragma once

#include <memory>
#include <string_view>

#include "PDBaseObject.h"
#include "PDDocumentIntf.h"

namespace pctest {

// One object parsed from PDF text (streams allowed); references resolve
// through document when given.
std::unique_ptr<orv::TovPDBaseObject> ParseObject(std::string_view text, orv::TovPDDocumentIntf* document = nullptr);

}  // namespace pctest
