// links: orv_codecs
// Feeds arbitrary bytes to the TIFF reader, whole and as one-bit rows read a
// band at a time: damage must come back as no picture or fewer rows, never
// as a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "GpTiffCodec.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
constexpr int64_t kBandRows = 7;
constexpr int64_t kMaxRowsRead = 4096;  // a claimed height costs no more than this
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  orv::pdx::DecodeTiff(std::span(data, size));
  orv::pdx::TGpTiffBitRows rows(std::span(data, size));
  std::vector<uint8_t> band(static_cast<size_t>((rows.Width() + 7) / 8 * kBandRows));
  for (int64_t read = 0; read < kMaxRowsRead && rows.ReadRows(band); read += kBandRows) {
  }
  return 0;
}
