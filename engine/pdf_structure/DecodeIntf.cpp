/*
 * Default decoder parts: ReadBuffer gathers GetChar bytes until n or a negative answer;
 * Authenticate refuses every password.
 */
#include "DecodeIntf.h"

namespace orv {

int32_t TovDecode::ReadBuffer(uint8_t* buffer, int32_t n) {
  int32_t count = 0;
  for (int32_t c; count < n && (c = GetChar()) >= 0;) buffer[count++] = static_cast<uint8_t>(c);
  return count;
}

bool TovDecode::Authenticate(TovEncryptionSettings&, const std::string&) { return false; }

}  // namespace orv
