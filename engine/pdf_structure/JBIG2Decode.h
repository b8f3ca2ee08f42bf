#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "DecodeIntf.h"
#include "Limits.h"

namespace orv {

// A bilevel page: rows of (width + 7) / 8 bytes, most significant bit
// first, a 1 bit black on the page, padding bits 0. palette gives the grey
// level (0 black, 255 white) that a 0 bit and a 1 bit are drawn with.
struct TovMonoBitmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t rowBytes = 0;
  std::vector<uint8_t> bits;
  std::array<uint8_t, 2> palette{};
};

// Decodes a JBIG2 page embedded in a PDF (segments without a file header)
// through jbig2dec. Each object keeps the size of the page it decoded last;
// decoders share no state, and jbig2dec's messages are not printed.
class TovJBIG2Decode : public TovDecode {
 public:
  // maxHeldBytes: what jbig2dec may hold at once for one decode; past it
  // the decode fails (see limits::Jbig2HeldBytes).
  explicit TovJBIG2Decode(uint64_t maxHeldBytes = limits::Jbig2HeldBytes(limits::kMaxImagePixels))
      : maxHeldBytes_(maxHeldBytes) {}

  // polarity true: a 1 bit is drawn black; false (Decode [1 0]): white.
  // No bitmap when jbig2dec gives no page: the image is skipped.
  std::optional<TovMonoBitmap> Decode(std::span<const uint8_t> page, bool polarity);
  // The same, with the global segments of the JBIG2Globals stream.
  std::optional<TovMonoBitmap> DecodeWithGlobals(std::span<const uint8_t> page, std::span<const uint8_t> globals,
                                                 bool polarity);
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }

 private:
  std::optional<TovMonoBitmap> Run(std::span<const uint8_t> page, const std::span<const uint8_t>* globals,
                                   bool polarity);

  uint64_t maxHeldBytes_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace orv
