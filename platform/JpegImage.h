#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"
#include "GraphicsTypes.h"
#include "RawBytes.h"

namespace orv {

// Encodes the bitmap's pixels as a baseline JFIF file in YCbCr colour (or
// one grey component), quality 1 to 100 (clamped). Raises EDecodeError for an
// empty bitmap.
std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, int quality, bool grayscale = false);
// Decodes grey, RGB, YCbCr, CMYK and YCCK files into a 24-bit bitmap.
std::unique_ptr<TBitmap> DecodeJpeg(std::span<const uint8_t> data);

// The samples as the codec delivers them: one (grey), three (RGB) or four
// (CMYK, also for YCCK) bytes a pixel, rows top-down without padding.
// Adobe files store their CMYK inverted (255 is no ink).
struct TJpegSamples {
  int Width = 0;
  int Height = 0;
  int Components = 0;
  bool AdobeMarker = false;
  TRawBytes Bytes;
  // With quantised output each byte is an index into these colours (the
  // options' ColorMap when the codec used it).
  std::vector<TColor> ColorMap;
};
// Where a decode stands, as the codec's monitor counts it: PassCounter of
// PassLimit units of the current pass, CompletedPasses of TotalPasses.
struct TJpegProgress {
  long PassCounter = 0;
  long PassLimit = 0;
  int CompletedPasses = 0;
  int TotalPasses = 0;
};
using TJpegProgressEvent = std::function<void(const TJpegProgress&)>;
// The codec's decoding choices; the defaults give the full picture.
struct TJpegDecodeOptions {
  int ScaleDenominator = 1;  // 1, 2, 4 or 8
  bool BlockSmoothing = true;
  bool Grayscale = false;  // colour files only; CMYK files keep their inks
  int Colors = 0;          // quantise to this many colours; 0 keeps full colour
  int GreyColors = 0;      // grey output (a grey file, or Grayscale) quantised to this many; 0: as Colors
  bool Fast = false;       // fast integer DCT, one-pass quantisation, ordered dither
  // Quantised RGB output maps onto these colours (at most 256) instead of a
  // map the codec chooses; grey and CMYK output keep the codec's own.
  std::vector<TColor> ColorMap;
  // Called many times a pass. An exception it raises ends the decode and
  // reaches the caller of DecodeJpegSamples.
  TJpegProgressEvent OnProgress;
};
// Raises EDecodeError for data the codec rejects or a size past the limits.
TJpegSamples DecodeJpegSamples(std::span<const uint8_t> data, const TJpegDecodeOptions& options = {});
struct TJpegHeader {
  int Width = 0;
  int Height = 0;
  int Components = 0;
};
// Raises EDecodeError for data whose header the codec rejects.
TJpegHeader ReadJpegHeader(std::span<const uint8_t> data);
// The size DecodeJpegSamples delivers with the options.
void JpegOutputSize(std::span<const uint8_t> data, const TJpegDecodeOptions& options, int& width, int& height);

// A JPEG picture kept as its compressed file; it decodes when pixels are
// asked for.
class TJPEGImage : public TGraphic {
 public:
  int Width() const override { return width_; }
  int Height() const override { return height_; }

  int CompressionQuality() const { return quality_; }
  // Clamped to 1 .. 100; used by the next Assign.
  void SetCompressionQuality(int quality);
  // Compresses the bitmap at the current quality and takes the result.
  void Assign(const TBitmap& bitmap);

  const std::vector<uint8_t>& Data() const { return data_; }

  std::unique_ptr<TGraphic> Clone() const override;
  std::unique_ptr<TBitmap> Rasterize() const override;
  std::vector<uint8_t> SaveToBytes() const override { return data_; }
  // Reads the header for the size; raises EDecodeError for anything that is
  // not a JPEG file of acceptable size.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

 private:
  std::vector<uint8_t> data_;
  int width_ = 0;
  int height_ = 0;
  int quality_ = 90;
};

}  // namespace orv
