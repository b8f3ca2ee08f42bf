#include "DecodeIntf.h"

namespace orv {

bool TovDecode::Authenticate(TovEncryptionSettings&, const std::string&) { return false; }

}  // namespace orv
