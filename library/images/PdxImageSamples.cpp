/*
 * Turns raw PDF image sample rows into a bitmap: one-bit grey images stay packed, and every other
 * image becomes 24-bit blue-green-red. ConvertSamples sizes the data with ExpectedSampleBytes and
 * pads short data with zeros. It then passes each row to TSampleConverter, which picks a path by
 * colour space, scales samples of 1 to 16 bits to bytes, applies /Decode inversions and converts
 * CMYK, palette and tint values. TPDFImageSpaceConverter caches tint conversions keyed on up to
 * eight tint bytes, and palette colours by index, so repeated values skip the tint transform. Free
 * helpers parse space names, /Decode text and inversion bits, and reshape bitmaps.
 */
#include "PdxImageSamples.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Limits.h"
#include "PdfSyntax.h"

namespace orv::pdx {

namespace {

constexpr int kBytesPerPixel = 3;
constexpr uint8_t kFull = 255;

// Depths RawSample can read; a row of any other depth is left black by the row converters.
bool ScalableDepth(int32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16; }
bool PaletteDepth(int32_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// Sample k of a row, as stored.
unsigned RawSample(const uint8_t* row, int64_t k, int32_t bits) {
  switch (bits) {
    // Samples pack most significant bit first: at one bit, sample 10 is bit 7 - 2 = 5 of byte 1.
    case 1: return (row[k / 8] >> (7 - k % 8)) & 1u;
    case 2: return (row[k / 4] >> (6 - 2 * (k % 4))) & 3u;
    case 4: return k % 2 == 0 ? row[k / 2] >> 4 : row[k / 2] & 15u;
    case 8: return row[k];
    // A 16-bit sample keeps only its first, high byte, so it needs no scaling afterwards.
    case 16: return row[2 * k];
    default: return 0;
  }
}

uint8_t ScaledSample(const uint8_t* row, int64_t k, int32_t bits) {
  const unsigned raw = RawSample(row, k, bits);
  switch (bits) {
    // Scales by 255 / (2^bits - 1), truncating: a 2-bit value of 2 gives 2 × 255 / 3 = 170, and a
    // 4-bit 15 gives 255.
    case 1: return static_cast<uint8_t>(raw * kFull);
    case 2: return static_cast<uint8_t>(raw * kFull / 3);
    case 4: return static_cast<uint8_t>(raw * kFull / 15);
    default: return static_cast<uint8_t>(raw);
  }
}

uint8_t ToByte(double unit) { return static_cast<uint8_t>(std::clamp(std::lrint(unit * kFull), 0L, 255L)); }

void PutRgb(uint8_t* pixel, const double rgb[3]) {
  // Blue is written first, to match the bitmap's blue-green-red byte order.
  pixel[0] = ToByte(rgb[2]);
  pixel[1] = ToByte(rgb[1]);
  pixel[2] = ToByte(rgb[0]);
}

// Up to eight tint bytes as one number; nothing for wider pixels.
std::optional<uint64_t> TintKey(std::span<const uint8_t> tints) {
  if (tints.size() > sizeof(uint64_t)) return std::nullopt;
  uint64_t key = 0;
  // Copies the tints into the key byte for byte; with fewer than eight tints, the upper bytes stay
  // zero.
  std::memcpy(&key, tints.data(), tints.size());
  return key;
}

void PutCmyk(uint8_t* pixel, const uint8_t* cmykBytes, const TPDFCmykToRgb& convert) {
  const double cmyk[4] = {cmykBytes[0] / 255.0, cmykBytes[1] / 255.0, cmykBytes[2] / 255.0, cmykBytes[3] / 255.0};
  double rgb[3] = {0, 0, 0};
  convert(cmyk, rgb);
  PutRgb(pixel, rgb);
}

// Bytes per palette entry for a fixed base space. A 0 here makes IndexedRow skip every pixel,
// which leaves them black. A DeviceN base is sized by BaseWidth instead.
int64_t IndexedEntryWidth(TPDFImageSpace base) {
  switch (base) {
    case TPDFImageSpace::DeviceRGB:
    case TPDFImageSpace::Lab: return 3;
    case TPDFImageSpace::DeviceGray:
    case TPDFImageSpace::Separation: return 1;
    case TPDFImageSpace::DeviceCMYK: return 4;
    default: return 0;
  }
}

// Keeps a reference to the image, so the image must outlive the converter. Row writes through
// mutable scratch buffers, so calls on one converter must not overlap.
class TSampleConverter {
 public:
  // The CMYK conversion and the palette index table are built once per image, not once per row.
  explicit TSampleConverter(const TPDFSampleImage& image)
      : image_(image), convert_(CmykConversion(image)), indices_(PaletteIndices(image)) {}

  // Writes Width blue-green-red pixels into out. The caller must zero out first, because unknown
  // spaces, unsupported depths and skipped palette entries write nothing.
  void Row(const uint8_t* in, uint8_t* out) const {
    switch (image_.Space) {
      case TPDFImageSpace::DeviceGray:
      case TPDFImageSpace::Separation: return GreyRow(in, out);
      case TPDFImageSpace::DeviceRGB:
      case TPDFImageSpace::Lab: return RgbRow(in, out);
      case TPDFImageSpace::DeviceCMYK: return CmykRow(in, out);
      case TPDFImageSpace::Indexed: return IndexedRow(in, out);
      case TPDFImageSpace::DeviceN: return DeviceNRow(in, out);
      default: return;  // no path: the row stays black
    }
  }

 private:
  void GreyRow(const uint8_t* in, uint8_t* out) const {
    // Scaled already complements bit 0 of InvertedComponents; the image-wide Invert flag is
    // applied here on top of that.
    if (!ScalableDepth(image_.BitsPerComponent)) return;
    const uint8_t* grey = Scaled(in, 1);
    // XOR with 0xFF complements a byte: 0 becomes 255 and 200 becomes 55.
    const uint8_t flip = image_.Invert ? 0xFF : 0;
    // The width read once: stores through out could alias it.
    for (int64_t i = 0, width = image_.Width; i < width; ++i, out += kBytesPerPixel)
      std::fill_n(out, kBytesPerPixel, static_cast<uint8_t>(grey[i] ^ flip));
  }

  // Lab rows take the same byte swap as RGB rows, with no colour conversion.
  void RgbRow(const uint8_t* in, uint8_t* out) const {
    if (!ScalableDepth(image_.BitsPerComponent)) return;
    const uint8_t* rgb = Scaled(in, kBytesPerPixel);
    for (int64_t i = 0, width = image_.Width; i < width; ++i, rgb += kBytesPerPixel, out += kBytesPerPixel) {
      out[0] = rgb[2];
      out[1] = rgb[1];
      out[2] = rgb[0];
    }
  }

  void CmykRow(const uint8_t* in, uint8_t* out) const {
    if (!ScalableDepth(image_.BitsPerComponent)) return;
    const uint8_t* cmyk = Scaled(in, 4);
    // Each pixel's four scaled bytes go through convert_, which is the profile, the handed-in
    // colour manager or the plain formula.
    for (int64_t i = 0; i < image_.Width; ++i) PutCmyk(out + i * kBytesPerPixel, cmyk + i * 4, convert_);
  }

  void DeviceNRow(const uint8_t* in, uint8_t* out) const {
    // Without a Tint converter, a DeviceN row stays black. Each pixel passes its Components tint
    // bytes to TintColor, which caches them.
    if (!ScalableDepth(image_.BitsPerComponent) || !image_.Tint) return;
    const auto n = static_cast<size_t>(image_.Components);
    const uint8_t* tints = Scaled(in, image_.Components);
    for (int64_t i = 0; i < image_.Width; ++i)
      PutPackedColor(out + i * kBytesPerPixel, image_.Tint->TintColor({tints + static_cast<size_t>(i) * n, n}));
  }

  // The row's samples scaled to bytes, each component whose /Decode pair is
  // [1 0] complemented: eight-bit rows kept as they lie, others unpacked
  // once a row rather than a sample at a time in each loop.
  const uint8_t* Scaled(const uint8_t* in, int64_t components) const {
    // Keeps only the bits of the components present. The guard avoids shifting 1u by 32 or more;
    // for example, 3 components give the mask 7.
    const uint32_t inverted = image_.InvertedComponents & (components >= 32 ? ~0u : (1u << components) - 1);
    // This fast path returns the caller's own row. Every other path returns scaled_, which the
    // next call overwrites.
    if (image_.BitsPerComponent == 8 && inverted == 0) return in;
    const int64_t count = image_.Width * components;
    scaled_.resize(static_cast<size_t>(count));
    for (int64_t k = 0; k < count; ++k) {
      // k % components picks the component: with 3 components, sample 7 belongs to component 1.
      const uint8_t flip = (inverted >> (k % components)) & 1 ? 0xFF : 0;
      scaled_[static_cast<size_t>(k)] = static_cast<uint8_t>(ScaledSample(in, k, image_.BitsPerComponent) ^ flip);
    }
    return scaled_.data();
  }

  void IndexedRow(const uint8_t* in, uint8_t* out) const {
    // Needs a depth of at most 8 bits, so that every raw value indexes the 256-entry table, and a
    // non-negative Hival.
    if (!PaletteDepth(image_.BitsPerComponent) || image_.Hival < 0) return;
    const auto& lookup = image_.Lookup;
    for (int64_t i = 0; i < image_.Width; ++i) {
      const int64_t index = indices_[RawSample(in, i, image_.BitsPerComponent)];
      const int64_t width = BaseWidth();
      const int64_t at = index * width;
      // A pixel stays black when its entry would run past Lookup's end. For example, an RGB lookup
      // of 300 bytes covers indices 0..99 only.
      if (width == 0 || at + width > static_cast<int64_t>(lookup.size())) continue;
      const auto* entry = reinterpret_cast<const uint8_t*>(lookup.data()) + at;
      uint8_t* pixel = out + i * kBytesPerPixel;
      switch (image_.BaseSpace) {
        case TPDFImageSpace::DeviceRGB:
        // Reversing the three bytes turns an RGB entry into blue-green-red.
        case TPDFImageSpace::Lab: std::reverse_copy(entry, entry + 3, pixel); break;
        case TPDFImageSpace::DeviceGray: std::fill_n(pixel, kBytesPerPixel, entry[0]); break;
        case TPDFImageSpace::DeviceCMYK: PutCmyk(pixel, entry, convert_); break;
        // A Separation base takes one tint byte an entry, as the peers read it.
        case TPDFImageSpace::DeviceN:
        // Separation and DeviceN entries are converted once per index, through TintEntry.
        case TPDFImageSpace::Separation:
          if (image_.Tint) PutPackedColor(pixel, TintEntry(index, {entry, static_cast<size_t>(width)}));
          break;
        default: break;
      }
    }
  }

  // A palette entry's colour from the converter, then from this band's own
  // table: the converter's lookup a pixel cost more than the conversion saved.
  uint32_t TintEntry(int64_t index, std::span<const uint8_t> entry) const {
    // This cache belongs to one converter, so it lasts for a single ConvertSamples call.
    auto& color = entries_[static_cast<size_t>(index)];
    if (!color) color = image_.Tint->EntryColor(static_cast<size_t>(index), entry);
    return *color;
  }

  int64_t BaseWidth() const {
    // A DeviceN base takes its entry width from BaseComponents; other bases use their fixed width.
    return image_.BaseSpace == TPDFImageSpace::DeviceN ? image_.BaseComponents : IndexedEntryWidth(image_.BaseSpace);
  }

  // The palette entry of each stored value: the value through the /Decode
  // pair (Dmin + value × (Dmax − Dmin) / (2^bits − 1), rounded), within 0..hival.
  static std::array<int64_t, 256> PaletteIndices(const TPDFSampleImage& image) {
    std::array<int64_t, 256> indices{};
    // top is 2^bits - 1; 4 bits give 15. Other depths use 255, but IndexedRow returns before
    // reading the table.
    const double top = PaletteDepth(image.BitsPerComponent) ? (1 << image.BitsPerComponent) - 1 : 255;
    const double low = image.IndexDecode ? (*image.IndexDecode)[0] : 0;
    const double high = image.IndexDecode ? (*image.IndexDecode)[1] : top;
    for (size_t value = 0; value < indices.size(); ++value) {
      // With Decode [0 15] at 4 bits, value 5 maps to 5. With [15 0], value 5 maps to 15 - 5 = 10.
      const double index = low + static_cast<double>(value) * (high - low) / top;
      // Beyond 0..hival (and NaN from a damaged pair) the nearest end.
      indices[value] = index > 0 ? std::min<int64_t>(std::lround(std::min(index, 256.0)), image.Hival) : 0;
    }
    return indices;
  }

  const TPDFSampleImage& image_;
  TPDFCmykToRgb convert_;
  std::array<int64_t, 256> indices_;
  mutable std::array<std::optional<uint32_t>, 256> entries_{};  // indices of at most eight bits
  mutable std::vector<uint8_t> scaled_;
};

// Zero or negative sides fail here before the size limit is consulted.
bool WithinBudget(int64_t width, int64_t height) {
  return width > 0 && height > 0 && limits::ImageSizeFits(width, height);
}

// The samples padded with zeros to the size the image needs, before any row
// is read, so short data never reads past its end.
std::optional<std::vector<uint8_t>> PaddedSamples(std::string_view data, const TPDFSampleImage& image) {
  const auto expected = ExpectedSampleBytes(image);
  if (!expected) return std::nullopt;
  // Only the missing tail is zeroed.
  std::vector<uint8_t> samples(data.begin(), data.begin() + std::min<size_t>(data.size(), size_t(*expected)));
  samples.resize(static_cast<size_t>(*expected), 0);
  return samples;
}

// A 24-bit bitmap of the image's size, every byte set to fill.
TPDFSampleBitmap BgrBitmap(const TPDFSampleImage& image, uint8_t fill) {
  TPDFSampleBitmap bitmap;
  bitmap.Width = image.Width;
  bitmap.Height = image.Height;
  bitmap.Stride = image.Width * kBytesPerPixel;
  // With fill 0, every pixel stays black until a row converter writes it.
  bitmap.Pixels.assign(static_cast<size_t>(bitmap.Stride * image.Height), fill);
  return bitmap;
}

}  // namespace

// Builds the sampler on first use. Its callback scales the 0..255 positions to 0..1, calls the
// virtual Color and unpacks red from the low byte. The result is rounded, clamped and packed again
// with red low.
uint32_t TPDFImageSpaceConverter::Convert(std::span<const uint8_t> tints) {
  constexpr int32_t kMaxTint = 255;
  constexpr double kFullChannel = 255;
  // The sampler's tint count comes from the first call.
  if (!sampler_)
    sampler_.emplace(tints.size(), kMaxTint, kFullChannel, [this](std::span<const double> positions) {
      std::vector<double> values(positions.size());
      std::transform(positions.begin(), positions.end(), values.begin(), [](double p) { return p / kMaxTint; });
      const uint32_t color = Color(values);
      return TTintSampler::TColor{static_cast<double>(color & 0xFF), static_cast<double>(color >> 8 & 0xFF),
                                  static_cast<double>(color >> 16 & 0xFF)};
    });
  const TTintSampler::TColor rgb = sampler_->Color(tints);
  const auto channel = [](double value) { return static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)); };
  return channel(rgb[0]) | channel(rgb[1]) << 8 | channel(rgb[2]) << 16;
}

// last_ serves runs of equal pixels without a hash lookup. Tints wider than eight bytes skip both
// caches.
uint32_t TPDFImageSpaceConverter::TintColor(std::span<const uint8_t> tints) {
  const auto key = TintKey(tints);
  if (!key) return Convert(tints);
  if (last_.Known && last_.Key == *key) return last_.Color;
  auto found = colors_.find(*key);
  if (found == colors_.end()) {
    // At the limit, the whole map is emptied before the insert, which bounds its size.
    if (colors_.size() >= limits::kMaxPictureTintColors) colors_.clear();
    found = colors_.emplace(*key, Convert(tints)).first;
  }
  last_ = {*key, found->second, true};
  return last_.Color;
}

// One slot per palette index; a slot is recomputed when the same index arrives with different
// bytes. Indices of 256 or more and wide entries convert every time.
uint32_t TPDFImageSpaceConverter::EntryColor(size_t index, std::span<const uint8_t> tints) {
  const auto key = TintKey(tints);
  if (!key || index >= entries_.size()) return Convert(tints);
  TKnownColor& entry = entries_[index];
  if (!entry.Known || entry.Key != *key) entry = {*key, Convert(tints), true};
  return entry.Color;
}

// Red, the low byte, goes to the last byte: 0x0000FF becomes the bytes {0, 0, 255}.
void PutPackedColor(uint8_t* pixel, uint32_t color) {
  pixel[0] = static_cast<uint8_t>(color >> 16);
  pixel[1] = static_cast<uint8_t>(color >> 8);
  pixel[2] = static_cast<uint8_t>(color);
}

// Copies the first channel into all three bytes, so a one-bit pixel becomes 0 or 255 grey. A
// bitmap that is already Bgr comes back as a copy.
TPDFSampleBitmap ToBgr(const TPDFSampleBitmap& bitmap) {
  if (bitmap.Layout == TPDFPixelLayout::Bgr) return bitmap;
  TPDFSampleBitmap out{bitmap.Width, bitmap.Height, TPDFPixelLayout::Bgr, bitmap.Width * kBytesPerPixel, {}};
  out.Pixels.resize(static_cast<size_t>(out.Stride * out.Height));
  for (int64_t y = 0; y < bitmap.Height; ++y)
    for (int64_t x = 0; x < bitmap.Width; ++x)
      std::fill_n(out.Pixels.data() + y * out.Stride + x * kBytesPerPixel, kBytesPerPixel, FirstChannel(bitmap, x, y));
  return out;
}

uint8_t FirstChannel(const TPDFSampleBitmap& bitmap, int64_t x, int64_t y) {
  const uint8_t* row = bitmap.Pixels.data() + y * bitmap.Stride;
  switch (bitmap.Layout) {
    case TPDFPixelLayout::OneBit: return (row[x / 8] >> (7 - x % 8)) & 1 ? kFull : 0;
    case TPDFPixelLayout::Grey: return row[x];
    case TPDFPixelLayout::Bgr: break;
  }
  // In a Bgr pixel the first byte is blue.
  return row[x * kBytesPerPixel];
}

// CalGray and CalRGB map to the device spaces. Any other name gives None, whose rows Row leaves
// black.
TPDFImageSpace SpaceByName(std::string_view name) {
  if (name == "DeviceGray" || name == "CalGray" || name == "G") return TPDFImageSpace::DeviceGray;
  if (name == "DeviceRGB" || name == "CalRGB" || name == "RGB") return TPDFImageSpace::DeviceRGB;
  if (name == "DeviceCMYK" || name == "CMYK") return TPDFImageSpace::DeviceCMYK;
  if (name == "Indexed" || name == "I") return TPDFImageSpace::Indexed;
  if (name == "Lab") return TPDFImageSpace::Lab;
  if (name == "Separation") return TPDFImageSpace::Separation;
  if (name == "DeviceN") return TPDFImageSpace::DeviceN;
  return TPDFImageSpace::None;
}

// Gray, Indexed, Separation and None all carry one component.
int32_t SpaceComponents(TPDFImageSpace space, int32_t deviceNComponents) {
  switch (space) {
    case TPDFImageSpace::DeviceRGB:
    case TPDFImageSpace::Lab: return 3;
    case TPDFImageSpace::DeviceCMYK: return 4;
    case TPDFImageSpace::DeviceN: return deviceNComponents;
    default: return 1;
  }
}

std::optional<int64_t> SampleRowBytes(int32_t bits, int32_t components, int64_t width) {
  if (width <= 0 || width > limits::kMaxImageSide || components <= 0 || components > limits::kMaxColorComponents)
    return std::nullopt;
  // Other depths count one byte per pixel; the row converters then write nothing for them.
  if (!ScalableDepth(bits)) return width;
  // Each row is rounded up to whole bytes: 3 components × width 5 × 2 bits = 30 bits, which gives
  // (30 + 7) / 8 = 4 bytes.
  return (static_cast<int64_t>(components) * width * bits + 7) / 8;
}

std::optional<int64_t> ExpectedSampleBytes(const TPDFSampleImage& image) {
  if (!WithinBudget(image.Width, image.Height)) return std::nullopt;
  const auto rowBytes =
      SampleRowBytes(image.BitsPerComponent, SpaceComponents(image.Space, image.Components), image.Width);
  if (!rowBytes) return std::nullopt;
  return *rowBytes * image.Height;
}

std::vector<double> DecodeValues(std::string_view decodeText) {
  std::vector<double> values;
  size_t position = 0;
  // Brackets are dropped, so the values of nested arrays come out flattened in order.
  for (std::string_view token = NextContentToken(decodeText, position); !token.empty();
       token = NextContentToken(decodeText, position))
    if (token != "[" && token != "]") values.push_back(PDFStrToFloat(token));
  return values;
}

uint32_t InvertedComponents(std::string_view decodeText) {
  const std::vector<double> values = DecodeValues(decodeText);
  uint32_t components = 0;
  // Reads values in pairs, ignores an odd trailing value and stops after 32 pairs. For example, [1
  // 0 0 1] sets bit 0 only.
  for (size_t c = 0; c + 1 < values.size() && c / 2 < 32; c += 2)
    if (values[c] == 1 && values[c + 1] == 0) components |= 1u << (c / 2);
  return components;
}

void InvertBgrComponents(TPDFSampleBitmap& bitmap, uint32_t components) {
  // In a grey bitmap only bit 0 counts, and it complements every byte.
  if (bitmap.Layout == TPDFPixelLayout::Grey && (components & 1) != 0) {
    for (uint8_t& byte : bitmap.Pixels) byte = static_cast<uint8_t>(~byte);
    return;
  }
  if (bitmap.Layout != TPDFPixelLayout::Bgr || (components & 7) == 0) return;
  for (int64_t y = 0; y < bitmap.Height; ++y) {
    uint8_t* pixel = bitmap.Pixels.data() + y * bitmap.Stride;
    for (int64_t x = 0; x < bitmap.Width; ++x, pixel += kBytesPerPixel)
      for (int c = 0; c < kBytesPerPixel; ++c)
        if ((components >> c) & 1) pixel[2 - c] = static_cast<uint8_t>(~pixel[2 - c]);
  }
}

void PlainCmykToRgb(const double cmyk[4], double rgb[3]) {
  // With C = 0.2 and K = 0.5, red is 0.8 × 0.5 = 0.4.
  for (int c = 0; c < 3; ++c) rgb[c] = (1.0 - cmyk[c]) * (1.0 - cmyk[3]);
}

TPDFCmykToRgb CmykConversion(const TPDFSampleImage& image) {
  if (!image.CmykProfile) return image.CmykToRgb ? image.CmykToRgb : PlainCmykToRgb;
  // The samples were bytes: back to them, through the profile, and out.
  return [profile = image.CmykProfile](const double cmyk[4], double rgb[3]) {
    uint8_t in[4], out[3];
    // The 0..1 values came from bytes divided by 255, so rounding them back restores the original
    // bytes.
    for (int c = 0; c < 4; ++c) in[c] = ToByte(cmyk[c]);
    profile->ConvertCmyk(in, out);
    for (int c = 0; c < 3; ++c) rgb[c] = out[c] / double{kFull};
  };
}

std::optional<TPDFSampleBitmap> ConvertSamples(std::string_view data, const TPDFSampleImage& image) {
  const auto expected = ExpectedSampleBytes(image);
  if (!expected) return std::nullopt;
  // Height is positive here, because ExpectedSampleBytes has succeeded, so the division is
  // defined.
  const int64_t rowBytes = *expected / image.Height;
  const bool oneBit = image.Space == TPDFImageSpace::DeviceGray && image.BitsPerComponent == 1;
  // Complete data is read where it lies; short data is padded in a copy.
  std::optional<std::vector<uint8_t>> padded;
  // A one-bit image is always copied, because the bitmap owns its pixels; other images read
  // complete data where it lies.
  if (oneBit || data.size() < static_cast<size_t>(*expected)) padded = PaddedSamples(data, image);
  if (oneBit) {
    TPDFSampleBitmap bitmap{image.Width, image.Height, TPDFPixelLayout::OneBit, rowBytes, std::move(*padded)};
    // Complements whole bytes, including any padding bits at the end of each row.
    if (image.Invert)
      for (auto& byte : bitmap.Pixels) byte = static_cast<uint8_t>(~byte);
    return bitmap;
  }
  const auto* samples = padded ? padded->data() : reinterpret_cast<const uint8_t*>(data.data());
  TPDFSampleBitmap bitmap = BgrBitmap(image, 0);
  const TSampleConverter converter(image);
  for (int64_t r = 0; r < image.Height; ++r)
    converter.Row(samples + r * rowBytes, bitmap.Pixels.data() + r * bitmap.Stride);
  return bitmap;
}

}  // namespace orv::pdx
