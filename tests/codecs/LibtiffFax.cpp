/*
 * Has libtiff encode packed one-bit rows as a Group 3 or Group 4 strip in a file at `path`. The
 * file is then reopened to collect both the stored bytes and libtiff's own decoding of them. If
 * either open fails, the result comes back empty or partly filled.
 */
#include "LibtiffFax.h"

#include <tiffio.h>

#include <memory>

namespace orvtest {

namespace {

using TTiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

// GROUP3OPTIONS is set only for Group 3, so Group 4 files carry no such tag.
void SetFaxFields(TIFF* tiff, uint32_t width, uint32_t height, uint16_t compression, uint32_t group3Options) {
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, group3Options);
}

}  // namespace

TLibtiffFax LibtiffFax(const std::filesystem::path& path, const std::string& rows, uint32_t width, uint32_t height,
                       uint16_t compression, uint32_t group3Options) {
  TLibtiffFax fax;
  {
    TTiffHandle tiff(TIFFOpen(path.c_str(), "w"), &TIFFClose);
    if (!tiff) return fax;
    SetFaxFields(tiff.get(), width, height, compression, group3Options);
    // Copied because TIFFWriteEncodedStrip takes a non-const buffer.
    std::string strip = rows;
    TIFFWriteEncodedStrip(tiff.get(), 0, strip.data(), static_cast<tmsize_t>(strip.size()));
  }
  TTiffHandle tiff(TIFFOpen(path.c_str(), "r"), &TIFFClose);
  if (!tiff) return fax;
  // raw is sized to the stored strip and decoded to the full uncompressed strip.
  fax.raw.resize(static_cast<size_t>(TIFFRawStripSize(tiff.get(), 0)));
  TIFFReadRawStrip(tiff.get(), 0, fax.raw.data(), static_cast<tmsize_t>(fax.raw.size()));
  fax.decoded.resize(static_cast<size_t>(TIFFStripSize(tiff.get())));
  TIFFReadEncodedStrip(tiff.get(), 0, fax.decoded.data(), static_cast<tmsize_t>(fax.decoded.size()));
  return fax;
}

}  // namespace orvtest
