#include "PdxImageMasks.h"

#include <algorithm>

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;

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

uint8_t PixelValue(const TPDFSampleBitmap& bitmap, int64_t x, int64_t y) {
  const uint8_t* row = bitmap.Pixels.data() + y * bitmap.Stride;
  return bitmap.OneBit ? ((row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0) : row[x * kBgr];
}

}  // namespace

std::optional<TPDFSampleBitmap> ColorKeyMask(std::string_view data, const TPDFSampleImage& image,
                                             const std::vector<double>& key) {
  const int32_t components =
      image.Space == TPDFImageSpace::Indexed ? 1 : SpaceComponents(image.Space, image.Components);
  const auto total = ExpectedSampleBytes(image);
  const auto rowBytes = SampleRowBytes(image.BitsPerComponent, components, image.Width);
  if (image.Space == TPDFImageSpace::None || !StoredDepth(image.BitsPerComponent) || !total || !rowBytes ||
      key.size() < static_cast<size_t>(2 * components))
    return std::nullopt;
  std::string samples(data.substr(0, static_cast<size_t>(*total)));
  samples.resize(static_cast<size_t>(*total), '\0');
  TPDFSampleBitmap mask{image.Width, image.Height, false, image.Width * kBgr, {}};
  mask.Pixels.assign(static_cast<size_t>(mask.Stride * image.Height), 255);
  for (int64_t y = 0; y < image.Height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(samples.data()) + y * *rowBytes;
    for (int64_t x = 0; x < image.Width; ++x) {
      bool inKey = true;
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
  TPDFSampleBitmap out{width, height, false, width * kBgr, {}};
  out.Pixels.assign(static_cast<size_t>(out.Stride * height), 0);
  for (int64_t y = 0; y < height; ++y) {
    const int64_t sy = std::min(bitmap.Height - 1, y * bitmap.Height / height);
    for (int64_t x = 0; x < width; ++x) {
      const int64_t sx = std::min(bitmap.Width - 1, x * bitmap.Width / width);
      uint8_t* to = out.Pixels.data() + y * out.Stride + x * kBgr;
      if (bitmap.OneBit) {
        std::fill_n(to, kBgr, PixelValue(bitmap, sx, sy));
      } else {
        const uint8_t* from = bitmap.Pixels.data() + sy * bitmap.Stride + sx * kBgr;
        std::copy_n(from, kBgr, to);
      }
    }
  }
  return out;
}

int64_t ReductionFactor(int64_t size, int64_t target) {
  return target > 0 && size > target ? size / target : 1;
}

TPDFSampleBitmap ReduceBitmap(const TPDFSampleBitmap& bitmap, int64_t fx, int64_t fy) {
  const int64_t width = (bitmap.Width + fx - 1) / fx, height = (bitmap.Height + fy - 1) / fy;
  TPDFSampleBitmap out{width, height, false, width * kBgr, {}};
  out.Pixels.resize(static_cast<size_t>(out.Stride * height));
  // A box of a picture far larger than its place holds more than 2^32 / 255
  // pixels: 32 bits would wrap.
  std::vector<uint64_t> sums(static_cast<size_t>(out.Stride));
  for (int64_t y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const int64_t rows = std::min(fy, bitmap.Height - y * fy);
    for (int64_t sy = y * fy; sy < y * fy + rows; ++sy) {
      const uint8_t* row = bitmap.Pixels.data() + sy * bitmap.Stride;
      if (bitmap.OneBit) {
        for (int64_t x = 0; x < bitmap.Width; ++x) {
          uint64_t* sum = sums.data() + x / fx * kBgr;
          const uint64_t v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
          sum[0] += v, sum[1] += v, sum[2] += v;
        }
        continue;
      }
      // A cell of fx pixels at a time: no division a pixel, and the cell's
      // sums in registers (stores through sum could alias the pixels).
      for (int64_t x = 0, cell = 0; x < bitmap.Width; ++cell) {
        uint64_t blue = 0, green = 0, red = 0;
        for (const int64_t end = std::min(bitmap.Width, x + fx); x < end; ++x) {
          const uint8_t* pixel = row + x * kBgr;
          blue += pixel[0], green += pixel[1], red += pixel[2];
        }
        uint64_t* sum = sums.data() + cell * kBgr;
        sum[0] += blue, sum[1] += green, sum[2] += red;
      }
    }
    uint8_t* to = out.Pixels.data() + y * out.Stride;
    for (int64_t x = 0; x < width; ++x) {
      const auto count = static_cast<uint64_t>(rows * std::min(fx, bitmap.Width - x * fx));
      for (int c = 0; c < kBgr; ++c) to[x * kBgr + c] = static_cast<uint8_t>((sums[x * kBgr + c] + count / 2) / count);
    }
  }
  return out;
}

std::vector<uint8_t> MaskAlpha(const TPDFSampleBitmap& mask) {
  std::vector<uint8_t> alpha;
  alpha.reserve(static_cast<size_t>(mask.Width * mask.Height));
  for (int64_t y = 0; y < mask.Height; ++y)
    for (int64_t x = 0; x < mask.Width; ++x) alpha.push_back(PixelValue(mask, x, y));
  return alpha;
}

}  // namespace orv::pdx
