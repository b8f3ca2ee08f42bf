/*
 * Writes 8-bit RGB or RGBA PNG files from bitmaps, and reads PNG chunks, optionally splitting the
 * decoded samples into separately deflated colour and alpha planes. The writer keeps a
 * blue-green-red copy of the picture and an optional per-row alpha mask. When saved, it merges
 * them into ARGB words and hands them to EncodePng with a pHYs chunk and, if kept, an iCCP chunk.
 * The reader walks the chunks from the stream's position and records the header, palette,
 * transparency, joined IDAT data and resolution. Decode then either passes the filtered IDAT data
 * through as the colour plane or runs TPlaneSplitter over the inflated rows. The reader's flags
 * take effect only if set before LoadFromStream.
 */
#include "PdxPNG.h"

#include <algorithm>
#include <climits>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "GpPixels.h"
#include "GpPngCodec.h"
#include "GpPngFormat.h"
#include "Limits.h"
#include "PdxFlate.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kBgr = 3;
constexpr uint8_t kColorTypeGreyAlpha = 4;
constexpr uint8_t kColorTypeRgba = 6;
constexpr uint8_t kUnitMetre = 1;
constexpr uint32_t kDefaultDpi = 96;
constexpr int64_t kMicronsPerInchTimes100 = 254;  // pixels per metre = DPI × 10000 / 254
constexpr int64_t kPerMetreScale = 10000;
// The eleven bytes include a trailing NUL that ends the iCCP name; SaveToString appends one more
// zero byte, the iCCP compression method, before the deflated profile.
constexpr std::string_view kProfileName("VODIduvuzo\0", 11);
constexpr size_t kProfileSpaceAt = 16;  // the data colour space of an ICC header
constexpr std::string_view kRgbProfileSpace = "RGB ";

// Write takes an int32_t count, so the bytes go out in pieces of at most INT_MAX; a write
// returning 0 or less stops the loop and the rest is dropped without notice.
void WriteBytes(TStream& stream, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count = static_cast<int32_t>(std::min<size_t>(bytes.size(), INT_MAX));
    const int32_t written = stream.Write(bytes.data(), count);
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// The copy has no row padding: the stride is width × 3, so a 10-pixel row takes 30 bytes.
TPDFSampleBitmap BgrCopy(const TBitmap& bitmap) {
  TPDFSampleBitmap out{bitmap.Width(), bitmap.Height(), TPDFPixelLayout::Bgr, int64_t{bitmap.Width()} * kBgr, {}};
  out.Pixels.resize(static_cast<size_t>(out.Stride * out.Height));
  for (int y = 0; y < bitmap.Height(); ++y) {
    uint8_t* row = out.Pixels.data() + y * out.Stride;
    // A 24-bit scan line is copied as it stands, taking its bytes to be in the same blue-green-red
    // order; any other format is read a pixel at a time.
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      std::copy_n(bitmap.ScanLine(y).begin(), out.Stride, row);
      continue;
    }
    for (int x = 0; x < bitmap.Width(); ++x) {
      const auto color = static_cast<uint32_t>(bitmap.Pixel(x, y));
      // Bits 16–23 of the colour become the first byte and the low byte the third.
      row[x * kBgr] = static_cast<uint8_t>(color >> 16);
      row[x * kBgr + 1] = static_cast<uint8_t>(color >> 8);
      row[x * kBgr + 2] = static_cast<uint8_t>(color);
    }
  }
  return out;
}

// Pixel (x, y) of an image of size n read from a mask of size m.
int64_t MaskCoordinate(int64_t at, int64_t imageSize, int64_t maskSize) {
  // Both ends map to both ends: for an image 100 wide and a mask 50 wide, x 99 gives 99 × 49 / 99
  // = 49 and x 50 gives 2450 / 99 = 24; an image one pixel across always reads mask column 0.
  return imageSize > 1 ? at * (maskSize - 1) / (imageSize - 1) : 0;
}

}  // namespace

TPNGWriter::TPNGWriter(const TBitmap& bitmap) : bitmap_(BgrCopy(bitmap)) {}

TPNGWriter::TPNGWriter(const TPDFSampleBitmap& bitmap) : bitmap_(ToBgr(bitmap)) {}

// The bitmap mask is converted to a sample bitmap and handed to the other overload; the temporary
// copy lives only for that call.
void TPNGWriter::SetAlphaMask(const TBitmap* mask, bool invert) {
  if (mask) {
    const TPDFSampleBitmap copy = BgrCopy(*mask);
    SetAlphaMask(&copy, invert);
  }
}

// A new mask replaces any earlier one. Only the blue byte of each pixel is kept, so a grey mask
// gives its grey level; with invert a blue of 0x30 becomes 0xCF.
void TPNGWriter::SetAlphaMask(const TPDFSampleBitmap* mask, bool invert) {
  if (!mask) return;
  const TPDFSampleBitmap copy = ToBgr(*mask);
  alphaRows_.assign(static_cast<size_t>(copy.Height), {});
  for (int64_t y = 0; y < copy.Height; ++y) {
    auto& row = alphaRows_[static_cast<size_t>(y)];
    row.resize(static_cast<size_t>(copy.Width));
    for (int64_t x = 0; x < copy.Width; ++x) {
      const uint8_t blue = copy.Pixels[static_cast<size_t>(y * copy.Stride + x * kBgr)];
      row[static_cast<size_t>(x)] = invert ? static_cast<uint8_t>(~blue) : blue;
    }
  }
  // This is set even for a mask with no rows; AlphaAt then returns 0, so every pixel is written
  // fully transparent.
  hasAlpha_ = true;
}

// The profile is cleared first, so a profile that is too short or whose bytes 16–19 are not "RGB "
// removes one set earlier.
void TPNGWriter::SetICCProfile(std::string_view profile) {
  iccProfile_.clear();
  if (profile.size() >= kProfileSpaceAt + kRgbProfileSpace.size() &&
      profile.substr(kProfileSpaceAt, kRgbProfileSpace.size()) == kRgbProfileSpace)
    iccProfile_ = DeflateString(profile);
}

// A mask of the picture's size is indexed directly in that direction; otherwise MaskCoordinate
// scales the coordinate, separately for height and width.
uint8_t TPNGWriter::AlphaAt(int64_t x, int64_t y) const {
  if (alphaRows_.empty()) return 0;
  const auto maskHeight = static_cast<int64_t>(alphaRows_.size());
  const auto& row = alphaRows_[static_cast<size_t>(
      bitmap_.Height == maskHeight ? y : MaskCoordinate(y, bitmap_.Height, maskHeight))];
  if (row.empty()) return 0;
  const auto maskWidth = static_cast<int64_t>(row.size());
  return row[static_cast<size_t>(bitmap_.Width == maskWidth ? x : MaskCoordinate(x, bitmap_.Width, maskWidth))];
}

// Each word is alpha << 24 | red << 16 | green << 8 | blue; for stored bytes 10, 20, 30 (blue,
// green, red) and alpha 128 that is 0x801E140A. Without a mask, alpha is 0xFF and the kind is Rgb.
TGpPixels TPNGWriter::Pixels() const {
  TGpPixels pixels;
  pixels.Width = static_cast<int>(bitmap_.Width);
  pixels.Height = static_cast<int>(bitmap_.Height);
  pixels.Kind = hasAlpha_ ? TGpPixelKind::Argb : TGpPixelKind::Rgb;
  pixels.Argb.reserve(static_cast<size_t>(bitmap_.Width * bitmap_.Height));
  for (int64_t y = 0; y < bitmap_.Height; ++y) {
    const uint8_t* row = bitmap_.Pixels.data() + y * bitmap_.Stride;
    for (int64_t x = 0; x < bitmap_.Width; ++x) {
      const uint8_t* pixel = row + x * kBgr;
      const uint32_t alpha = hasAlpha_ ? AlphaAt(x, y) : 0xFF;
      pixels.Argb.push_back(alpha << 24 | uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0]);
    }
  }
  return pixels;
}

std::string TPNGWriter::ResolutionBody() const {
  // The 1 is added even when the division is exact; DPI 0 says 1 pixel a metre.
  const int64_t perMetre = int64_t{std::max(dpi_, 0)} * kPerMetreScale / kMicronsPerInchTimes100 + 1;
  std::string resolution;
  // The same value is written for X and Y, followed by the metre unit byte.
  PutBE32(resolution, static_cast<uint32_t>(perMetre));
  PutBE32(resolution, static_cast<uint32_t>(perMetre));
  resolution.push_back(static_cast<char>(kUnitMetre));
  return resolution;
}

// The whole chunk is built in memory by PutPngChunk and then written with WriteBytes.
void TPNGWriter::WriteChunk(std::string_view type, std::string_view data, TStream& stream) {
  std::string chunk;
  PutPngChunk(chunk, type, data);
  WriteBytes(stream, chunk);
}

// The whole file is encoded in memory before any byte reaches the stream.
void TPNGWriter::SaveToStream(TStream& stream) const { WriteBytes(stream, SaveToString()); }

std::string TPNGWriter::SaveToString() const {
  // Every file gets a pHYs chunk; iCCP is added only when SetICCProfile kept a profile.
  std::vector<TPngExtraChunk> extras{{"pHYs", ResolutionBody()}};
  if (!iccProfile_.empty()) extras.push_back({"iCCP", std::string(kProfileName) + '\0' + iccProfile_});
  return EncodePng(Pixels(), effort_, extras);
}

void TPNGReader::LoadFromStream(TMemoryStream& stream) {
  // Chunk offsets are relative to this position; a position outside the stream's data leaves every
  // field untouched.
  const int64_t base = stream.GetPosition();
  if (base < 0 || base >= stream.GetSize()) return;
  const std::span<const uint8_t> file(stream.Memory() + base, static_cast<size_t>(stream.GetSize() - base));
  // Converts an offset in the file span into a stream position, truncated to 32 bits to fit the
  // position fields.
  auto at = [base](size_t offset) { return static_cast<uint32_t>(base + static_cast<int64_t>(offset)); };
  bool first = true;
  size_t end = 0;
  WalkPngChunks(file, [&](const TPngChunk& chunk) {
    // Updated for every chunk visited, including the one that stops the walk, so the stream is
    // left just after the last chunk seen, IEND included.
    end = chunk.Start + 12 + chunk.Body.size();
    if (first && chunk.Type != "IHDR") return false;  // a PNG starts with its header
    first = false;
    if (chunk.Type == "IEND") return false;
    if (chunk.Type == "IHDR") {
      if (!ReadHeader(chunk.Body)) return false;
    } else if (chunk.Type == "PLTE") {
      // Plus 8 skips the length and type fields, so this points at the palette entries; leftover
      // bytes beyond whole triples are not counted, so 770 bytes give 256 entries.
      PalettePosition = at(chunk.Start + 8);
      Palette = chunk.Body;
      PaletteCount = static_cast<int32_t>(Palette.size() / 3);
    } else if (chunk.Type == "tRNS") {
      Transparency = chunk.Body;
      TransparencyPosition = at(chunk.Start);
    } else if (chunk.Type == "IDAT") {
      // A real IDAT can never lie at 0, because IHDR precedes it, so 0 means none has been seen
      // yet.
      if (FirstIdatPosition == 0) FirstIdatPosition = at(chunk.Start);
      if (!ScanOnly) CompressedData.append(chunk.Body);
    } else if (chunk.Type == "pHYs") {
      ReadResolution(chunk.Body);
    }
    return true;
  });
  // The minimum keeps the position inside the data when the last chunk's declared length runs past
  // its end.
  stream.SetPosition(base + static_cast<int64_t>(std::min(end, file.size())));
  // Decoding needs both methods at 0, a nonzero size and at least one IDAT byte; otherwise the
  // planes stay empty.
  if (!ScanOnly && CompressionMethod == 0 && FilterMethod == 0 && Width != 0 && Height != 0 &&
      !CompressedData.empty())
    Decode();
}

bool TPNGReader::ReadHeader(std::string_view body) {
  // The fields are changed only when the header reads; a failed read leaves the earlier values.
  const TPngHeader read = ReadPngHeader(body);
  if (!read.Read) return false;
  Width = read.Width;
  Height = read.Height;
  BitDepth = read.BitDepth;
  ColorType = read.ColorType;
  CompressionMethod = read.CompressionMethod;
  FilterMethod = read.FilterMethod;
  InterlaceMethod = read.InterlaceMethod;
  return true;
}

// Any unit is taken: without one the ratio keeps X at 96 DPI.
void TPNGReader::ReadResolution(std::string_view body) {
  const TPngResolution read = ReadPngResolution(body);
  if (!read.Read) return;
  uint64_t x = read.X, y = read.Y;
  // A zero in either direction makes both 96.
  if (x == 0 || y == 0) {
    x = y = kDefaultDpi;
  } else if (read.Unit == kUnitMetre) {
    // 3780 pixels per metre × 254 / 10000 = 96 after truncation.
    x = x * kMicronsPerInchTimes100 / kPerMetreScale;
    y = y * kMicronsPerInchTimes100 / kPerMetreScale;
  } else {
    // Unknown unit, X 2000 and Y 4000: Y becomes 4000 × 96 / 2000 = 192 and X 96.
    y = y * kDefaultDpi / x;
    x = kDefaultDpi;
  }
  DpiX = static_cast<uint32_t>(x);
  DpiY = static_cast<uint32_t>(std::min<uint64_t>(y, UINT32_MAX));
}

namespace {

// The rows the data holds are unfiltered and kept, then the picture's rows are
// split into a colour and an alpha plane one at a time and deflated. A row the
// data is too short for is white (255 in every byte, no filter), and so is
// every row after it; the rows below the last one the data reaches are all
// alike, made once and repeated. So a short file costs what its data fills
// (an interlaced one at most 64 times that, its first pass being a 64th of
// the picture), never the picture it announces.
class TPlaneSplitter {
 public:
  // For 16-bit RGBA 10 pixels wide: 4 channels, 3 colour samples, a 60-byte colour row and a
  // 20-byte alpha row. Alpha types are only 8 or 16 bits deep, so the alpha row is a whole number
  // of bytes. white_ is one full picture row, long enough for a row of any pass.
  TPlaneSplitter(const TPNGReader& png, bool reduceColor, bool reduceAlpha)
      : width_(png.Width),
        height_(png.Height),
        depth_(png.BitDepth),
        channels_(static_cast<uint32_t>(PngChannels(png.ColorType))),
        alpha_(png.ColorType == kColorTypeGreyAlpha || png.ColorType == kColorTypeRgba),
        colorSamples_(alpha_ ? channels_ - 1 : channels_),
        reduceColor_(reduceColor),
        reduceAlpha_(reduceAlpha),
        passes_(PngPasses(png.InterlaceMethod == 1)),
        kept_(passes_.size()),
        white_(static_cast<size_t>(PngRowBytes(width_, BitsPerPixel())), 0xFF),
        colorRow_(static_cast<size_t>((uint64_t{colorSamples_} * width_ * depth_ + 7) / 8)),
        alphaRow_(alpha_ ? static_cast<size_t>(uint64_t{width_} * depth_ / 8) : 0) {}

  // Must run before ColorPlane and AlphaPlane. Data reaching 40 of 100 rows emits rows 0–39 once
  // each, then builds row 40 once and emits it 60 times.
  void Run(std::string_view raw) {
    UnfilterPngRows(raw, width_, height_, BitsPerPixel(), passes_.size() > 1, TPngShortRows::EndAll,
                    [&](const TPngRow& row) { Keep(row); });
    const uint64_t reached = RowsReached();
    for (uint64_t y = 0; y < reached; ++y) {
      Assemble(y);
      Emit(1);
    }
    if (reached < height_) {
      Assemble(reached);
      Emit(height_ - reached);
    }
  }

  // Finish ends each deflater's stream, so each plane should be taken once, after Run.
  std::string ColorPlane() { return color_.Finish(); }
  std::string AlphaPlane() { return alpha_ ? alphaPlane_.Finish() : std::string(); }

 private:
  // Where a pass's rows start among the kept bytes, and how many it has.
  struct TKeptRows {
    size_t First = 0;
    uint64_t Count = 0;
  };

  uint64_t BitsPerPixel() const { return uint64_t{channels_} * depth_; }

  // The pass index comes from the row's pass address within passes_, so row.Pass must refer to an
  // element of that same span. Rows arrive pass after pass, which keeps each pass's rows
  // contiguous from First.
  void Keep(const TPngRow& row) {
    TKeptRows& pass = kept_[static_cast<size_t>(&row.Pass - passes_.data())];
    if (pass.Count++ == 0) pass.First = rows_.size();
    rows_.insert(rows_.end(), row.Samples.begin(), row.Samples.end());
  }

  // The first picture row below every row the data holds.
  uint64_t RowsReached() const {
    uint64_t reached = 0;
    for (size_t p = 0; p < passes_.size(); ++p)
      if (kept_[p].Count > 0)
        reached = std::max(reached, passes_[p].Y0 + (kept_[p].Count - 1) * passes_[p].DY + 1);
    return reached;
  }

  // Picture row y from the passes that cover it, white where a pass's row is
  // past the data.
  void Assemble(uint64_t y) {
    // Zeroed because samples under 8 bits are ORed into it; the alpha row needs no clearing, since
    // each column's whole bytes are overwritten.
    std::fill(colorRow_.begin(), colorRow_.end(), 0);
    for (size_t p = 0; p < passes_.size(); ++p) {
      const TPngPass& pass = passes_[p];
      const uint64_t columns = pass.Columns(width_);
      // Skips a pass that has no columns at this width or whose rows do not include y.
      if (columns == 0 || y < uint64_t(pass.Y0) || (y - pass.Y0) % pass.DY != 0) continue;
      const auto bytes = static_cast<size_t>(PngRowBytes(columns, BitsPerPixel()));
      const uint64_t r = (y - pass.Y0) / pass.DY;
      // Kept row r of a pass starts r rows of that pass's width after its first byte; a row past
      // the kept count takes the matching prefix of white_.
      Place(r < kept_[p].Count ? std::span(rows_).subspan(kept_[p].First + static_cast<size_t>(r) * bytes, bytes)
                               : std::span(white_).first(bytes),
            pass, columns);
    }
  }

  void Place(std::span<const uint8_t> row, const TPngPass& pass, uint64_t columns) {
    for (uint64_t i = 0; i < columns; ++i) {
      // Column i of the pass is picture column X0 + i × DX.
      const uint64_t x = static_cast<uint64_t>(pass.X0) + i * static_cast<uint64_t>(pass.DX);
      if (depth_ >= 8) {
        const uint64_t sampleBytes = depth_ / 8;
        const uint8_t* source = row.data() + i * channels_ * sampleBytes;
        // For 8-bit RGBA and i 2, the source is byte 8; three colour bytes go to x × 3 and the
        // fourth byte to alpha column x.
        std::copy_n(source, colorSamples_ * sampleBytes, colorRow_.begin() + x * colorSamples_ * sampleBytes);
        if (alpha_)
          std::copy_n(source + colorSamples_ * sampleBytes, sampleBytes, alphaRow_.begin() + x * sampleBytes);
        continue;
      }
      // Packed samples of one channel move bit by bit.
      const uint64_t from = i * depth_, to = x * depth_;
      // Depth 2 and i 5: bit 10, so byte 1, shifted right 8 − 2 − 2 = 4 and masked with 3.
      const unsigned value = (row[from / 8] >> (8 - depth_ - from % 8)) & ((1u << depth_) - 1);
      colorRow_[to / 8] = static_cast<uint8_t>(colorRow_[to / 8] | (value << (8 - depth_ - to % 8)));
    }
  }

  void Emit(uint64_t times) {
    // Each row is reduced first when asked, then passed with its count to the deflater's Repeat.
    color_.Repeat(Reduced(colorRow_, reduceColor_), times);
    if (alpha_) alphaPlane_.Repeat(Reduced(alphaRow_, reduceAlpha_), times);
  }

  // The high byte of each 16-bit sample, when reduced.
  static std::vector<uint8_t> Reduced(const std::vector<uint8_t>& row, bool reduce) {
    // PNG stores 16-bit samples high byte first, so the even bytes are kept: {0x12, 0x34, 0xAB,
    // 0xCD} gives {0x12, 0xAB}.
    if (!reduce) return row;
    std::vector<uint8_t> high(row.size() / 2);
    for (size_t i = 0; i < high.size(); ++i) high[i] = row[2 * i];
    return high;
  }

  uint32_t width_, height_, depth_, channels_;
  bool alpha_;
  uint32_t colorSamples_;
  bool reduceColor_, reduceAlpha_;
  std::span<const TPngPass> passes_;
  // One entry per pass, in the order of passes_.
  std::vector<TKeptRows> kept_;
  std::vector<uint8_t> rows_;  // unfiltered, pass after pass
  std::vector<uint8_t> white_;
  std::vector<uint8_t> colorRow_, alphaRow_;
  TDeflater color_, alphaPlane_;
};

}  // namespace

void TPNGReader::Decode() {
  constexpr uint32_t kWide = 16;
  const bool alpha = ColorType == kColorTypeGreyAlpha || ColorType == kColorTypeRgba;
  // A non-interlaced image without alpha, unless 16-bit colour is to be reduced, keeps the file's
  // filtered IDAT data unchanged as its colour plane. This path runs before the depth and size
  // checks below.
  if (!alpha && InterlaceMethod == 0 && !(ReduceColorTo8Bit && BitDepth == kWide)) {
    ColorPlane = CompressedData;
    ColorDepth = BitDepth;
    PassedThrough = true;
    return;
  }
  // Checked before anything is made: a few hundred bytes can announce
  // gigabytes of samples.
  if (!PngDepthFits(ColorType, static_cast<uint8_t>(BitDepth)) || InterlaceMethod > 1 ||
      !limits::ImageSamplesFit(Width, Height, PngChannels(ColorType)))
    return;
  // The exact filtered size the header announces, passed to InflateString as the expected output
  // length.
  const uint64_t expected = PngFilteredSize(Width, Height, static_cast<uint64_t>(PngChannels(ColorType)) * BitDepth,
                                            InterlaceMethod == 1);
  const bool reduceColor = BitDepth == kWide && ReduceColorTo8Bit;
  const bool reduceAlpha = BitDepth == kWide && ReduceAlphaTo8Bit && alpha;
  TPlaneSplitter splitter(*this, reduceColor, reduceAlpha);
  splitter.Run(InflateString(CompressedData, static_cast<size_t>(expected)));
  ColorDepth = reduceColor ? 8 : BitDepth;
  // Set even for types without alpha, where it equals the bit depth and the alpha plane is empty.
  AlphaDepth = reduceAlpha ? 8 : BitDepth;
  ColorPlane = splitter.ColorPlane();
  AlphaPlane = splitter.AlphaPlane();
}

}  // namespace orv::pdx
