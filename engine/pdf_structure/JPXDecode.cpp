/*
 * Answers 0 until sampleCount_ samples are read, then -1.
 */
#include "JPXDecode.h"

namespace orv {

int32_t TovJPXDecode::GetChar() {
  if (read_ >= sampleCount_) return -1;
  ++read_;
  return 0;
}

}  // namespace orv
