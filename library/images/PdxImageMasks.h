#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "PdxImageSamples.h"

// Masks an image is drawn through, as 24-bit bitmaps: white opaque, black
// transparent, greys in between.
namespace orv::pdx {

// The mask of a /Mask colour key: a pixel is transparent when every one of
// its samples, as stored (any depth; an Indexed image's index), lies within
// its pair of key numbers (numbers past the pairs are ignored). Nothing when
// the key does not give a pair for
// each component or the samples cannot be read.
std::optional<TPDFSampleBitmap> ColorKeyMask(std::string_view data, const TPDFSampleImage& image,
                                             const std::vector<double>& key);

// The bitmap resampled (nearest pixel) to width × height.
TPDFSampleBitmap ResampleBitmap(const TPDFSampleBitmap& bitmap, int64_t width, int64_t height);

// The whole factor that brings size down to less than twice target (1 when
// it is no larger or target is 0).
int64_t ReductionFactor(int64_t size, int64_t target);

// The bitmap reduced by whole factors, each pixel the average of a box of
// fx × fy (fewer at the right and bottom edges): 24 bits of a 24-bit
// bitmap, a grey byte of a grey or one-bit one (the share of set bits).
TPDFSampleBitmap ReduceBitmap(const TPDFSampleBitmap& bitmap, int64_t fx, int64_t fy);

// A picture reduced a band of rows at a time, so that it is never held at
// full size: each band of fy rows (fewer at the bottom) becomes a row of
// the result, by fx × fy boxes; with both factors 1 the bands are kept as
// they come.
class TReducedBands {
 public:
  TReducedBands(int64_t fx, int64_t fy) : fx_(fx), fy_(fy) {}
  // room: rows the result will have, reserved with the first band.
  void Add(TPDFSampleBitmap band, int64_t room);
  // Nothing when no band was added.
  std::optional<TPDFSampleBitmap> Take() { return std::move(out_); }

 private:
  int64_t fx_;
  int64_t fy_;
  std::optional<TPDFSampleBitmap> out_;
};

// One opacity byte a pixel, from a mask's first channel.
std::vector<uint8_t> MaskAlpha(const TPDFSampleBitmap& mask);

}  // namespace orv::pdx
