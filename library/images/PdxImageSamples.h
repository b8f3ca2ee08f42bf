#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GpColorProfile.h"
#include "TintSampler.h"

// Raw image samples (rows of 1 to 16 bits per component) turned into a
// one-bit or a 24-bit blue-green-red bitmap.
namespace orv::pdx {

enum class TPDFImageSpace { None, DeviceGray, DeviceRGB, DeviceCMYK, Indexed, Lab, Separation, DeviceN };

// Red, green, blue in 0..1 for a CMYK colour in 0..1. The renderer hands in
// its colour manager here; images sit below it.
using TPDFCmykToRgb = std::function<void(const double cmyk[4], double rgb[3])>;

// A Lab, Separation or DeviceN space of an image. These spaces and the
// colour manager live above this library; the renderer makes them through
// the decoder's space maker.
class TPDFImageSpaceConverter {
 public:
  TPDFImageSpaceConverter() = default;
  // Its sampler converts through the converter that made it.
  TPDFImageSpaceConverter(const TPDFImageSpaceConverter&) = delete;
  TPDFImageSpaceConverter& operator=(const TPDFImageSpaceConverter&) = delete;
  virtual ~TPDFImageSpaceConverter() = default;
  // Values a pixel carries: 3 for Lab, 1 for Separation, the colorants of
  // DeviceN.
  virtual int32_t Components() const = 0;
  // The colour (red in the low byte) of the values in 0..1; Lab values are
  // the stored samples scaled to 0..1. May raise from a tint transform.
  virtual uint32_t Color(std::span<const double> values) = 0;

  // The colour of a pixel's tint bytes (each 0..255 for 0..1), converted
  // once per distinct value while the converter lives: a tint transform for
  // every pixel cost many times the rest of the picture. Up to eight bytes
  // are kept here; wider pixels ask the sampler each time, which keeps the
  // picture's first distinct values and reads later ones off a grid
  // (TTintSampler).
  uint32_t TintColor(std::span<const uint8_t> tints);
  // The same for palette entry index (0..255), whose bytes are tints.
  uint32_t EntryColor(size_t index, std::span<const uint8_t> tints);

 private:
  struct TKnownColor {
    uint64_t Key = 0;
    uint32_t Color = 0;
    bool Known = false;
  };
  uint32_t Convert(std::span<const uint8_t> tints);

  std::optional<TTintSampler> sampler_;  // made at the first conversion
  std::unordered_map<uint64_t, uint32_t> colors_;
  TKnownColor last_;
  std::array<TKnownColor, 256> entries_{};
};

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
  // The /Decode pair an index is mapped through before the lookup.
  std::optional<std::array<double, 2>> IndexDecode;
  bool Invert = false;  // /Decode [1 0] (or a stencil)
  uint32_t InvertedComponents = 0;  // of an RGB, CMYK or DeviceN image, a bit each whose /Decode pair is [1 0]
  TPDFCmykToRgb CmykToRgb;
  // An ICCBased CMYK space's profile: it converts in place of CmykToRgb.
  std::shared_ptr<const TGpColorProfile> CmykProfile;
  TPDFImageSpaceConverter* Tint = nullptr;  // DeviceN, or an Indexed image's DeviceN or Separation base (not owned)
};

// How a bitmap keeps its pixels: blue, green and red bytes; one bit (set
// bits white); one grey byte, so that a grey picture is never held wider.
enum class TPDFPixelLayout : uint8_t { Bgr, OneBit, Grey };

struct TPDFSampleBitmap {
  int64_t Width = 0;
  int64_t Height = 0;
  TPDFPixelLayout Layout = TPDFPixelLayout::Bgr;
  int64_t Stride = 0;  // bytes a row
  std::vector<uint8_t> Pixels;
};

// A packed colour (red in the low byte) into a blue-green-red pixel.
void PutPackedColor(uint8_t* pixel, uint32_t color);
// A one-bit or grey bitmap as 24 bits; a 24-bit one unchanged.
TPDFSampleBitmap ToBgr(const TPDFSampleBitmap& bitmap);
// The first channel of pixel (x, y): a set bit as 255, a grey byte, a
// 24-bit pixel's blue.
uint8_t FirstChannel(const TPDFSampleBitmap& bitmap, int64_t x, int64_t y);

// The space of a family name, full or abbreviated (no slash).
TPDFImageSpace SpaceByName(std::string_view name);
// Samples a pixel of the space carries.
int32_t SpaceComponents(TPDFImageSpace space, int32_t deviceNComponents);
// Bytes one stored row takes, or nothing when the sizes are out of bounds.
std::optional<int64_t> SampleRowBytes(int32_t bits, int32_t components, int64_t width);
// Bytes the whole image takes, or nothing past the pixel budget.
std::optional<int64_t> ExpectedSampleBytes(const TPDFSampleImage& image);
// The numbers of a /Decode text.
std::vector<double> DecodeValues(std::string_view decodeText);
// A bit for each component whose pair in the /Decode text is [1 0], the
// first component in the lowest bit.
uint32_t InvertedComponents(std::string_view decodeText);
// Inverts the components the bits name (the first red, as in an RGB image;
// a grey image sets all three) of a 24-bit bitmap; a grey bitmap's bytes
// when the first is named.
void InvertBgrComponents(TPDFSampleBitmap& bitmap, uint32_t components);
// Naive CMYK to RGB, the default when no colour manager is handed in.
void PlainCmykToRgb(const double cmyk[4], double rgb[3]);
// How the image's CMYK colours become RGB: its profile, else the colour
// manager handed in, else the naive conversion.
TPDFCmykToRgb CmykConversion(const TPDFSampleImage& image);

// The bitmap, or nothing when the sizes are zero or past the pixel budget.
// Short data is padded with zero bytes before any row is read.
std::optional<TPDFSampleBitmap> ConvertSamples(std::string_view data, const TPDFSampleImage& image);

}  // namespace orv::pdx
