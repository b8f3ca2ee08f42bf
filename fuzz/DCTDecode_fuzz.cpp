// links: orv_pdf_structure
// The JPEG decoder over the input: headers, scans and damaged entropy data
// end in an empty or shortened image, never a crash or a hang.
#include "ImageDecoderFuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16) || orvfuzz::ClaimedSamples(data, size) > (1u << 20)) return 0;
  orvfuzz::DecodeJpegFuzzInput(data, size, 1 << 20);
  return 0;
}
