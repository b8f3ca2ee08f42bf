// links: orv_codecs
// The pro engine's fax decoder over arbitrary data: the first four bytes pick
// the coding, the geometry, the fill order and byte alignment. Every coding
// must end (no hang) within the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "PdxCCITT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 4;
  if (size < kHeader || size > (1 << 16)) return 0;
  const int coding = data[0] % 3;
  const int32_t width = 1 + (data[1] | (data[2] & 0x0F) << 8);  // 1 to 4096
  const int32_t height = 1 + (data[3] & 0x7F);
  const auto fillOrder = (data[2] & 0x10) ? orv::pdx::TFillOrder::LeastSignificantFirst
                                          : orv::pdx::TFillOrder::MostSignificantFirst;
  const bool byteAlign = data[2] & 0x20;
  const std::string encoded(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);
  std::string output(static_cast<size_t>(height) * ((width + 7) / 8), '\0');
  orv::pdx::TPdxCCITTDecoder decoder(width, height, fillOrder, byteAlign);
  try {
    if (coding == 0) decoder.DecodeG3OneD(output, encoded);
    if (coding == 1) decoder.DecodeG3TwoD(output, encoded);
    if (coding == 2 && !decoder.DecodeG4(output, encoded) && output.find_first_not_of('\0') != std::string::npos)
      __builtin_trap();  // a failed Group 4 decode leaves nothing behind
  } catch (const orv::pdx::EInvalidOperation&) {
  }
  return 0;
}
