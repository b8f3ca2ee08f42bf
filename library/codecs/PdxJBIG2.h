#pragma once

#include <cstdint>
#include <vector>

#include "Limits.h"
#include "PdxJBIG2Reader.h"

namespace orv::pdx {

class TJBIG2StreamDecoder;

// Decodes the JBIG2 data of an image stream (with its globals) into page 1
// as rows of one byte per pixel, 1 for black. Unsupported or inconsistent
// segments raise EDecodeError, once the page holds the regions decoded
// before them; the image decoder catches it and draws that page.
class TPdxJBIG2Decoder {
 public:
  // The fuzz target lowers the pixel cap to keep each input quick.
  explicit TPdxJBIG2Decoder(uint64_t pixelCap = limits::kMaxJbig2Pixels) : pixelCap_(pixelCap) {}

  bool Decode(const TJBIG2ByteArray& data);
  // True when a page of at least one pixel each way was decoded; data past
  // the limits (sizes, counts, data cut short) answers false.
  bool DecodeWithGlobals(const TJBIG2ByteArray& data, const TJBIG2ByteArray& globals);
  // The row's Width bytes; outside the page, Width zero bytes and false.
  bool GetScanline(int32_t row, TJBIG2ByteArray& bytes) const;

  int32_t Width = 0;
  int32_t Height = 0;

 private:
  // The rows of page 1 as decoded so far; false when there is none.
  bool TakePage(const TJBIG2StreamDecoder& stream);

  uint64_t pixelCap_;
  std::vector<TJBIG2ByteArray> rows_;
};

}  // namespace orv::pdx
