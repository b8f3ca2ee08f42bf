// links: orv_page_content
// Arbitrary bytes as a page's content stream, run against the recording
// device: unknown operators, wrong operands, broken inline images and
// unbalanced q/Q end in dropped content, never a crash or a hang.
#include "../tests/page_content/RecordingDevice.cpp"
#include "PDContentStreamFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  orvfuzz::RunContentFuzzInput(data, size);
  return 0;
}
