#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Graphic.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

// JPEG 2000 data the codec refuses, or an image it cannot save.
using EJpeg2000Error = orv::EInvalidGraphic;

// A JPEG 2000 image (a JP2 file or a bare codestream) decoded into pixels
// of one (grey), three (blue, green, red) or four bytes (the fourth the
// opacity, or for an unspecified four-component image the first component).
class TJpeg2000Bitmap {
 public:
  // Decodes from the stream's position to its end and leaves the position
  // just after the bytes the decoder consumed. Raises EJpeg2000Error with
  // "Unknown JPEG 2000 file type" or "JPEG 2000 image decoding failed".
  void LoadFromStream(TStream& stream);
  // Writes the pixels as a JP2 file (grey as three equal components).
  // Raises EJpeg2000Error with "Failed to create JPEG 2000 image struct for
  // saving" or "JPEG 2000 image encoding failed".
  void SaveToStream(TStream& stream) const;

  // Decoder setting: the samples as the codestream holds them, neither a
  // palette of the file applied nor scaled to eight bits: palette indices,
  // for a picture whose own space is Indexed (at most 255 is kept).
  bool RawSamples = false;
  // Encoder settings: lossless keeps every sample; otherwise the quality
  // (1 to 100) sets the compression ratio.
  bool Lossless = false;
  uint8_t Quality = 80;

  int Width = 0;
  int Height = 0;
  int BytesPerPixel = 0;
  std::vector<uint8_t> Pixels;  // rows top-down, no padding
};

}  // namespace orv::pdx
