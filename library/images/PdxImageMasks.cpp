/*
 * Builds the masks and reduced pictures the image decoder draws from: a colour key as a
 * black-and-white 24-bit mask, nearest-pixel resampling, box reduction by whole factors, and a
 * mask's first channel as opacity bytes. ReduceBitmap sums the boxes of each output row in 64 bits
 * through AddCells, which counts the set bits of one-bit rows and adds the channel bytes of other
 * rows. It then divides each sum by its box's pixel count. TReducedBands runs bands of rows
 * through ReduceBitmap and appends the results.
 */
#include "PdxImageMasks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;

// Sample k of a row packed high bits first, 16-bit samples big-endian, any other depth one byte:
// at 2 bits, k = 5 is byte 1 shifted right by 4 and masked with 3.
unsigned StoredSample(const uint8_t* row, int64_t k, int32_t bits) {
  switch (bits) {
    case 1: return (row[k / 8] >> (7 - k % 8)) & 1u;
    case 2: return (row[k / 4] >> (6 - 2 * (k % 4))) & 3u;
    case 4: return (row[k / 2] >> (4 - 4 * (k % 2))) & 15u;
    case 16: return unsigned(row[2 * k]) << 8 | row[2 * k + 1];
    default: return row[k];
  }
}

bool StoredDepth(int32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16; }

// Set bits of each byte: a table, as the build may not assume the processor
// counts them.
constexpr auto kSetBits = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) table[byte] = static_cast<uint8_t>(std::popcount(byte));
  return table;
}();

// Set bits of a one-bit row from pixel begin up to end (begin < end), the
// first pixel in the high bit of its byte.
uint64_t SetBitsBetween(const uint8_t* row, uint64_t begin, uint64_t end) {
  // For begin 3 and end 13 these are bytes 0 and 1; head 0x1F keeps pixels 3 to 7 and tail 0xF8
  // keeps pixels 8 to 12, and within a single byte both masks apply.
  const uint64_t first = begin / 8, last = (end - 1) / 8;
  const unsigned head = 0xFFu >> (begin % 8), tail = 0xFFu << (7 - (end - 1) % 8) & 0xFFu;
  if (first == last) return kSetBits[row[first] & head & tail];
  uint64_t count = kSetBits[row[first] & head] + kSetBits[row[last] & tail];
  uint64_t i = first + 1;
  // Counts the bytes strictly between first and last, eight at a time while a whole word fits
  // before last; a word's popcount does not depend on byte order.
  for (uint64_t word; i + 8 <= last; i += 8) {
    std::memcpy(&word, row + i, sizeof word);
    count += static_cast<uint64_t>(std::popcount(word));
  }
  for (; i < last; ++i) count += kSetBits[row[i]];
  return count;
}

// Adds each cell of fx pixels of a one-bit row to its count.
void AddBitCells(const uint8_t* row, uint64_t width, uint64_t fx, uint64_t* counts) {
  for (uint64_t x = 0; x < width; x += fx) *counts++ += SetBitsBetween(row, x, std::min(width, x + fx));
}

// Adds each cell of fx pixels of a row of channels bytes a pixel to its
// sums, kept in registers while the cell is read (stores through sums could
// alias the pixels).
template <int Channels>
void AddByteCells(const uint8_t* row, int64_t width, int64_t fx, uint64_t* sums) {
  for (int64_t x = 0; x < width; sums += Channels) {
    std::array<uint64_t, Channels> cell{};
    for (const int64_t end = std::min(width, x + fx); x < end; ++x)
      for (int c = 0; c < Channels; ++c) cell[c] += row[x * Channels + c];
    for (int c = 0; c < Channels; ++c) sums[c] += cell[c];
  }
}

void AddCells(const TPDFSampleBitmap& bitmap, const uint8_t* row, int64_t fx, uint64_t* sums) {
  switch (bitmap.Layout) {
    case TPDFPixelLayout::OneBit:
      return AddBitCells(row, static_cast<uint64_t>(bitmap.Width), static_cast<uint64_t>(fx), sums);
    case TPDFPixelLayout::Grey: return AddByteCells<1>(row, bitmap.Width, fx, sums);
    case TPDFPixelLayout::Bgr: return AddByteCells<kBgr>(row, bitmap.Width, fx, sums);
  }
}

}  // namespace

std::optional<TPDFSampleBitmap> ColorKeyMask(std::string_view data, const TPDFSampleImage& image,
                                             const std::vector<double>& key) {
  // An Indexed image keys its one index sample, not its palette colours.
  const int32_t components =
      image.Space == TPDFImageSpace::Indexed ? 1 : SpaceComponents(image.Space, image.Components);
  const auto total = ExpectedSampleBytes(image);
  const auto rowBytes = SampleRowBytes(image.BitsPerComponent, components, image.Width);
  if (image.Space == TPDFImageSpace::None || !StoredDepth(image.BitsPerComponent) || !total || !rowBytes ||
      key.size() < static_cast<size_t>(2 * components))
    return std::nullopt;
  std::string samples(data.substr(0, static_cast<size_t>(*total)));
  // Short data is padded with zeros, so missing samples compare as 0 and may fall inside the key.
  samples.resize(static_cast<size_t>(*total), '\0');
  TPDFSampleBitmap mask{image.Width, image.Height, TPDFPixelLayout::Bgr, image.Width * kBgr, {}};
  mask.Pixels.assign(static_cast<size_t>(mask.Stride * image.Height), 255);
  for (int64_t y = 0; y < image.Height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(samples.data()) + y * *rowBytes;
    for (int64_t x = 0; x < image.Width; ++x) {
      bool inKey = true;
      // The loop stops at the first sample outside its pair; samples compare as raw stored
      // numbers, up to 65535 at 16 bits.
      for (int32_t c = 0; c < components && inKey; ++c) {
        const double v = StoredSample(row, x * components + c, image.BitsPerComponent);
        inKey = key[2 * c] <= v && v <= key[2 * c + 1];
      }
      if (inKey) std::fill_n(mask.Pixels.data() + y * mask.Stride + x * kBgr, kBgr, 0);
    }
  }
  return mask;
}

TPDFSampleBitmap ResampleBitmap(const TPDFSampleBitmap& bitmap, int64_t width, int64_t height) {
  TPDFSampleBitmap out{width, height, TPDFPixelLayout::Bgr, width * kBgr, {}};
  out.Pixels.assign(static_cast<size_t>(out.Stride * height), 0);
  for (int64_t y = 0; y < height; ++y) {
    // Takes the nearest row, y × source height / height rounded down: 3 rows stretched to 5 use
    // rows 0, 0, 1, 1, 2.
    const int64_t sy = std::min(bitmap.Height - 1, y * bitmap.Height / height);
    for (int64_t x = 0; x < width; ++x) {
      const int64_t sx = std::min(bitmap.Width - 1, x * bitmap.Width / width);
      uint8_t* to = out.Pixels.data() + y * out.Stride + x * kBgr;
      // The result is always 24-bit: other layouts repeat their first channel in all three bytes.
      if (bitmap.Layout != TPDFPixelLayout::Bgr) {
        std::fill_n(to, kBgr, FirstChannel(bitmap, sx, sy));
      } else {
        const uint8_t* from = bitmap.Pixels.data() + sy * bitmap.Stride + sx * kBgr;
        std::copy_n(from, kBgr, to);
      }
    }
  }
  return out;
}

int64_t ReductionFactor(int64_t size, int64_t target) {
  // Size 1000 with target 300 gives 3; size 300, or target 0, gives 1.
  return target > 0 && size > target ? size / target : 1;
}

TPDFSampleBitmap ReduceBitmap(const TPDFSampleBitmap& bitmap, int64_t fx, int64_t fy) {
  // Sides round up so that edge boxes are kept: width 5 with fx 2 gives 3 columns, the last one
  // pixel wide.
  const int64_t width = (bitmap.Width + fx - 1) / fx, height = (bitmap.Height + fy - 1) / fy;
  const bool bgr = bitmap.Layout == TPDFPixelLayout::Bgr;
  const int channels = bgr ? kBgr : 1;
  TPDFSampleBitmap out{width, height, bgr ? TPDFPixelLayout::Bgr : TPDFPixelLayout::Grey, width * channels, {}};
  out.Pixels.resize(static_cast<size_t>(out.Stride * height));
  // A box of a picture far larger than its place holds more than 2^32 / 255
  // pixels: 32 bits would wrap.
  std::vector<uint64_t> sums(static_cast<size_t>(width * channels));
  // One-bit sums count set bits, so multiplying by 255 turns their share into a grey byte; byte
  // sums need no scaling.
  const uint64_t full = bitmap.Layout == TPDFPixelLayout::OneBit ? 255 : 1;
  for (int64_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const int64_t rows = std::min(fy, bitmap.Height - y * fy);
    for (int64_t sy = y * fy; sy < y * fy + rows; ++sy) AddCells(bitmap, bitmap.Pixels.data() + sy * bitmap.Stride, fx, sums.data());
    uint8_t* to = out.Pixels.data() + y * out.Stride;
    for (int64_t x = 0; x < width; ++x) {
      // Pixels in this box, fewer at the right and bottom edges; the quotient rounds to nearest: 3
      // of 4 bits set in a 2 × 2 box gives (765 + 2) / 4 = 191.
      const auto count = static_cast<uint64_t>(rows * std::min(fx, bitmap.Width - x * fx));
      for (int c = 0; c < channels; ++c)
        to[x * channels + c] = static_cast<uint8_t>((sums[x * channels + c] * full + count / 2) / count);
    }
  }
  return out;
}

void TReducedBands::Add(TPDFSampleBitmap band, int64_t room) {
  // A band of at most fy rows reduces to one output row.
  if (fx_ > 1 || fy_ > 1) band = ReduceBitmap(band, fx_, fy_);
  if (!out_) {
    out_ = std::move(band);
    // The first band fixes width, layout and stride for the result and reserves room rows of that
    // stride.
    out_->Pixels.reserve(static_cast<size_t>(out_->Stride * room));
    return;
  }
  // Later bands must share that stride and layout: only their bytes and their height are added.
  out_->Pixels.insert(out_->Pixels.end(), band.Pixels.begin(), band.Pixels.end());
  out_->Height += band.Height;
}

std::vector<uint8_t> MaskAlpha(const TPDFSampleBitmap& mask) {
  std::vector<uint8_t> alpha;
  // Rows are packed at width bytes with no stride padding, as MaskedPng indexes the alpha by y ×
  // width.
  alpha.reserve(static_cast<size_t>(mask.Width * mask.Height));
  for (int64_t y = 0; y < mask.Height; ++y)
    for (int64_t x = 0; x < mask.Width; ++x) alpha.push_back(FirstChannel(mask, x, y));
  return alpha;
}

}  // namespace orv::pdx
