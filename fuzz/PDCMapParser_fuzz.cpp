// links: orv_platform
// Reads arbitrary bytes as a CMap program, as fonts read their ToUnicode and
// encoding CMaps, and looks codes up in it: the ends of its ranges and the
// codes at the edges of what a code can be.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "PDCMapParser.h"
#include "Streams.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
constexpr size_t kMaxRangesLookedUp = 64;

void LookUp(const orv::TovPDCMapParser& parser, uint32_t code) {
  parser.Lookup(code);
  parser.LookupText(code);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  orv::TMemoryStream stream(bytes);
  const orv::TovPDCMapParser parser(stream);
  for (uint32_t code : {0u, 0x41u, 0xFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xD842DF9Fu, 0xFFFFFFFFu}) LookUp(parser, code);
  const auto& ranges = parser.GetRanges();
  for (size_t i = 0; i < std::min(ranges.size(), kMaxRangesLookedUp); ++i) {
    LookUp(parser, ranges[i].Low);
    LookUp(parser, ranges[i].High);
  }
  parser.CodeLength(bytes.substr(0, 4));
  return 0;
}
