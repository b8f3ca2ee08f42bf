// links: orv_codecs
// The pro engine's JBIG2 decoder over arbitrary segment data; when the first
// byte is odd the second gives the length of a globals part in front. It may
// answer false or raise its own error, never crash or hang, and a page it
// answers true for has the size it reports.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PdxJBIG2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1 << 16)) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  std::string globals;
  size_t start = 1;
  if (data[0] & 1) {
    const size_t length = std::min<size_t>(data[1], size - 2);
    globals.assign(bytes + 2, length);
    start = 2 + length;
  }
  const std::string page(bytes + start, size - start);
  orv::pdx::TPdxJBIG2Decoder decoder(1 << 20);
  try {
    if (!decoder.DecodeWithGlobals(page, globals)) return 0;
  } catch (const orv::EDecodeError&) {
    return 0;
  }
  std::string row;
  if (!decoder.GetScanline(decoder.Height - 1, row) || row.size() != static_cast<size_t>(decoder.Width) ||
      decoder.GetScanline(decoder.Height, row))
    __builtin_trap();
  return 0;
}
