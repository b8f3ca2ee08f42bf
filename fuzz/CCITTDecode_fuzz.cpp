// links: orv_pdf_structure
// The fax decoder over parameters and data of the input (see
// ImageDecoderFuzzInputs.h): no crash, no hang, no read past the data.
#include "ImageDecoderFuzzInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  orvfuzz::DecodeFaxFuzzInput(data, size, 1 << 22);
  return 0;
}
