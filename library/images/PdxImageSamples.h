#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Raw image samples (rows of 1 to 16 bits per component) turned into a
// one-bit or a 24-bit blue-green-red bitmap.
namespace orv::pdx {

enum class TPDFImageSpace { None, DeviceGray, DeviceRGB, DeviceCMYK, Indexed, Lab, Separation, DeviceN };

// Red, green, blue in 0..1 for a CMYK colour in 0..1. The renderer hands in
// its colour manager here; images sit below it.
using TPDFCmykToRgb = std::function<void(const double cmyk[4], double rgb[3])>;

struct TPDFSampleImage {
  int64_t Width = 0;
  int64_t Height = 0;
  int32_t BitsPerComponent = 0;
  TPDFImageSpace Space = TPDFImageSpace::None;
  int32_t Components = 1;  // colorants of a DeviceN space
  // Indexed only.
  TPDFImageSpace BaseSpace = TPDFImageSpace::None;
  int32_t BaseComponents = 1;
  std::string Lookup;
  int32_t Hival = -1;
  bool Invert = false;  // /Decode [1 0] (or a stencil)
  TPDFCmykToRgb CmykToRgb;
};

struct TPDFSampleBitmap {
  int64_t Width = 0;
  int64_t Height = 0;
  bool OneBit = false;
  int64_t Stride = 0;  // bytes a row
  std::vector<uint8_t> Pixels;
};

// Samples a pixel of the space carries.
int32_t SpaceComponents(TPDFImageSpace space, int32_t deviceNComponents);
// Bytes one stored row takes, or nothing when the sizes are out of bounds.
std::optional<int64_t> SampleRowBytes(int32_t bits, int32_t components, int64_t width);
// Bytes the whole image takes, or nothing past the pixel budget.
std::optional<int64_t> ExpectedSampleBytes(const TPDFSampleImage& image);
// Naive CMYK to RGB, the default when no colour manager is handed in.
void PlainCmykToRgb(const double cmyk[4], double rgb[3]);

// The bitmap, or nothing when the sizes are zero or past the pixel budget.
// Short data is padded with zero bytes before any row is read.
std::optional<TPDFSampleBitmap> ConvertSamples(std::string_view data, const TPDFSampleImage& image);

// The mask of an Indexed image with a colour key: black (transparent) where
// the pixel's index, held to hival and with a palette entry, lies in
// low..high; white elsewhere. Nothing for other spaces or sizes.
std::optional<TPDFSampleBitmap> IndexedColorKeyMask(std::string_view data, const TPDFSampleImage& image, double low,
                                                    double high);

}  // namespace orv::pdx
