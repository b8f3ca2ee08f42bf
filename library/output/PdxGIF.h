#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "GraphicsTypes.h"

namespace orv {
class TBitmap;
class TStream;
}  // namespace orv

namespace orv::pdx {

// Writes a rendered page as a GIF file: the picture reduced to at most 256
// colours, one image with a local colour table of 256 entries.
class TPDFGIFWriter {
 public:
  TPDFGIFWriter();
  ~TPDFGIFWriter();
  TPDFGIFWriter(const TPDFGIFWriter&) = delete;
  TPDFGIFWriter& operator=(const TPDFGIFWriter&) = delete;

  // Reduces the picture; the caller's bitmap becomes 24 bits per pixel.
  void SetBitmap(TBitmap& bitmap);
  // Nothing is written, and the answer is false, before SetBitmap or for a
  // picture wider or taller than the format's 65535 pixels.
  bool SaveToStream(TStream& stream) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::unique_ptr<TBitmap> reduced_;
  std::array<TColor, 256> palette_{};  // black where the reduction found fewer colours
};

}  // namespace orv::pdx
