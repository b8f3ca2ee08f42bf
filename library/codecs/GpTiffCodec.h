#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "GpPixels.h"

namespace orv::pdx {

// The first page of a TIFF file in any compression libtiff reads (fax data
// included), as RGB or ARGB pixels. Empty when it cannot be read.
std::optional<TGpPixels> DecodeTiff(std::span<const uint8_t> data);
// One LZW-compressed page of 8-bit RGB or RGBA samples.
std::string EncodeTiff(const TGpPixels& pixels);

// The rows of a one-bit TIFF file's first page (fax data included) as
// stored, a few at a time, so that a large page is never held whole: packed
// bits, the first pixel in the high bit; what they mean is the caller's.
class TGpTiffBitRows {
 public:
  explicit TGpTiffBitRows(std::span<const uint8_t> data);
  ~TGpTiffBitRows();
  TGpTiffBitRows(const TGpTiffBitRows&) = delete;
  TGpTiffBitRows& operator=(const TGpTiffBitRows&) = delete;

  // Both 0 when the file is no one-bit picture libtiff opens.
  int64_t Width() const { return width_; }
  int64_t Height() const { return height_; }
  // The next whole rows of (Width + 7) / 8 bytes into band; false once a
  // row fails to decode (the rows after it in the band are left as they
  // were) or every row has been read. libtiff's fax reader ends damaged
  // data in white rows without failing, but for a first row it cannot read.
  bool ReadRows(std::span<uint8_t> band);

 private:
  struct TFile;
  std::unique_ptr<TFile> file_;
  int64_t width_ = 0;
  int64_t height_ = 0;
  int64_t row_ = 0;
};

}  // namespace orv::pdx
