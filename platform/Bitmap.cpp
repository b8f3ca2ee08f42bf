/*
 * Holds a raster in the BMP row layout and moves it to and from BMP files and packed DIBs. TBitmap
 * keeps its pixels in bits_, one stride_-byte row per line, top-down, with palette_ for the 1-, 4-
 * and 8-bit formats. Reset sizes that buffer; SetPixelFormat and LoadFromDib build a temporary
 * TBitmap and move its buffer, stride and palette in. Colours written to an indexed bitmap go
 * through NearestIndex, whose cache nearest_ is emptied whenever ReplacePalette swaps the palette.
 * Saving describes the rows with TDibRows: AppendDib writes the info header, the palette and the
 * padded rows bottom-up, and BmpFile puts the 14-byte file header in front.
 */
#include "Bitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "ByteOrder.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "Screen.h"

namespace orv {
namespace {

// Sizes of the BMP file header, the Windows info header and the OS/2 core header. A header-size
// field equal to kCoreHeaderSize selects the shorter layout in LoadFromDib.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
// Compression values of the info header: uncompressed, and bit fields. LoadFromDib accepts only
// these two.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// Turns ScreenPixelsPerInch into the pixels-per-metre resolution fields; at 96 per inch,
// lround(3779.5296) gives 3780.
constexpr double kInchesPerMeter = 39.3701;
// Slots of the nearest-colour table (a power of two) and its entries' parts.
constexpr int kNearestSlotBits = 12;
// Marks a nearest_ slot as holding a result. Bit 32 lies above the colour (bits 8 to 31) and the
// index (bits 0 to 7), so a slot never written is told apart from one that cached black at index
// 0.
constexpr uint64_t kNearestFilled = uint64_t{1} << 32;
constexpr int kNearestColorShift = 8;
// Multiplier for the slot hash: key times this wraps in 32 bits, and the top kNearestSlotBits bits
// choose one of 4096 slots.
constexpr uint32_t kGoldenRatioHash = 2654435761u;

// pfDevice is stored as 24 bits, and any other format value throws. Reset and SetPixelFormat call
// this before changing anything.
int FormatBits(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf24bit: return 24;
    case TPixelFormat::pf32bit: return 32;
    default: throw EInvalidGraphic("Unsupported pixel format");
  }
}

// Maps a file's bit count to a format; 16 bits and any other count throw, which is how LoadFromDib
// refuses them.
TPixelFormat FormatOfBits(unsigned bits) {
  switch (bits) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: throw EInvalidGraphic("Unsupported bitmap bit count");
  }
}

// TColor is 0x00BBGGRR with red in the low byte, e.g. MakeColor(0x12, 0x34, 0x56) = 0x563412.
TColor MakeColor(uint8_t red, uint8_t green, uint8_t blue) { return red | green << 8 | blue << 16; }
uint8_t Red(TColor c) { return static_cast<uint8_t>(c); }
uint8_t Green(TColor c) { return static_cast<uint8_t>(c >> 8); }
uint8_t Blue(TColor c) { return static_cast<uint8_t>(c >> 16); }

std::vector<TColor> DefaultPalette(int bits) {
  if (bits == 1) return {clBlack, clWhite};
  if (bits == 4)
    return {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clSilver,
            clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
  std::vector<TColor> palette;
  // The 8-bit palette spreads the index bits 3-3-2 over red, green and blue. Index 0xFF is white;
  // index 0x20 has red 1 × 255 / 7 = 36 and no green or blue.
  for (int i = 0; i < 256; ++i)
    palette.push_back(MakeColor(static_cast<uint8_t>((i >> 5) * 255 / 7), static_cast<uint8_t>((i >> 2 & 7) * 255 / 7),
                                static_cast<uint8_t>((i & 3) * 255 / 3)));
  return palette;
}

// Subtracting only after at <= size keeps the test from wrapping when at or size is huge.
bool Fits(std::span<const uint8_t> data, uint64_t at, uint64_t size) { return at <= data.size() && size <= data.size() - at; }

// Rows of a picture as a BMP file or packed DIB writes them, wherever
// their owner holds them: row y at Rows[y × RowStride].
struct TDibRows {
  int Width = 0;
  int Height = 0;
  int Bits = 24;
  std::span<const TColor> Palette;
  std::span<const uint8_t> Rows;
  size_t RowStride = 0;

  // RowBytes counts a row's pixel bytes, rounded up to whole bytes; Stride pads that to a multiple
  // of four. Width 3 at 4 bits is 12 bits: 2 pixel bytes, stride 4.
  size_t RowBytes() const { return (static_cast<size_t>(Width) * Bits + 7) / 8; }
  size_t Stride() const { return (static_cast<size_t>(Width) * Bits + 31) / 32 * 4; }
  // Info header, 4 bytes per palette entry and the padded rows; used to reserve the output before
  // writing.
  size_t DibSize() const { return kInfoHeaderSize + 4 * Palette.size() + Stride() * static_cast<size_t>(Height); }
};

// Written into the caller's buffer, sized once: a picture of hundreds of
// megabytes is not copied while it grows. The row padding is zero.
template <class Bytes>
void AppendDib(Bytes& dib, const TDibRows& rows) {
  // Both resolution fields record the screen's resolution.
  const auto pixelsPerMeter = static_cast<uint32_t>(std::lround(ScreenPixelsPerInch() * kInchesPerMeter));
  const size_t used = rows.RowBytes(), stride = rows.Stride();
  PutLE32(dib, kInfoHeaderSize);
  PutLE32(dib, static_cast<uint32_t>(rows.Width));
  PutLE32(dib, static_cast<uint32_t>(rows.Height));  // positive: rows bottom-up
  PutLE16(dib, 1);
  PutLE16(dib, static_cast<uint32_t>(rows.Bits));
  PutLE32(dib, kBiRgb);
  // Image-size field: padded stride times height.
  PutLE32(dib, static_cast<uint32_t>(stride * static_cast<size_t>(rows.Height)));
  PutLE32(dib, pixelsPerMeter);
  PutLE32(dib, pixelsPerMeter);
  // Colours-used field is the palette length, zero for 24 and 32 bits; the next field (important
  // colours) is zero.
  PutLE32(dib, static_cast<uint32_t>(rows.Palette.size()));
  PutLE32(dib, 0);
  // Palette entries go out as blue, green, red and a zero byte.
  for (TColor entry : rows.Palette) dib.insert(dib.end(), {Blue(entry), Green(entry), Red(entry), 0});
  // Memory holds rows top-down and the file bottom-up, so the last row is written first. Only
  // RowBytes are taken from each source row, because a caller's stride may hold other bytes past
  // the pixels.
  for (int y = rows.Height - 1; y >= 0; --y) {
    const uint8_t* row = rows.Rows.data() + static_cast<size_t>(y) * rows.RowStride;
    dib.insert(dib.end(), row, row + used);
    dib.insert(dib.end(), stride - used, 0);
  }
}

// Every row's pixel bytes lie within the rows held.
bool RowsFit(const TDibRows& rows) {
  // Row y's pixel bytes end at y × RowStride + used, and the last row ends furthest, so checking
  // it covers all rows. Example: height 3, stride 100, used 90 needs at least 290 bytes. An
  // overflowing product becomes UINT64_MAX and fails.
  const size_t used = rows.RowBytes();
  // Height 0 returns before Height − 1 would go negative.
  if (rows.Height == 0) return true;
  const uint64_t lastRow = CheckedMul(rows.Height - 1, rows.RowStride).value_or(UINT64_MAX);
  // Rows.size() >= used is tested before the subtraction, so it cannot wrap.
  return rows.RowStride >= used && rows.Rows.size() >= used && lastRow <= rows.Rows.size() - used;
}

template <class Bytes>
Bytes BmpFile(const TDibRows& rows) {
  // The 'BM' signature, then the file size, two reserved 16-bit fields written as one zero, and
  // the offset of the rows: 14 + 40 + 4 per palette entry, e.g. 1078 for 256 colours.
  Bytes file{'B', 'M'};
  file.reserve(kFileHeaderSize + rows.DibSize());
  PutLE32(file, static_cast<uint32_t>(kFileHeaderSize + rows.DibSize()));
  PutLE32(file, 0);
  PutLE32(file, static_cast<uint32_t>(kFileHeaderSize + kInfoHeaderSize + 4 * rows.Palette.size()));
  AppendDib(file, rows);
  return file;
}

// The bitmap behind a graphic: itself when it is one, else its pixels.
const TBitmap& PixelsOf(const TGraphic& graphic, std::unique_ptr<TBitmap>& holder) {
  // A TBitmap is used in place; any other graphic is rasterized into holder, which the caller must
  // keep alive while it uses the returned reference.
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic)) return *bitmap;
  holder = graphic.Rasterize();
  return *holder;
}

}  // namespace

TBitmap::TBitmap(int width, int height, TPixelFormat format) { Reset(width, height, format); }

TBitmap::TBitmap(int width, int height, TPixelFormat format, TBitmapFill fill) { Reset(width, height, format, fill); }

int TBitmap::BitsPerPixel() const { return FormatBits(format_); }

// Both checks come before any field changes, so a throw leaves the bitmap as it was.
void TBitmap::Reset(int width, int height, TPixelFormat format, TBitmapFill fill) {
  int bits = FormatBits(format);
  if (!limits::ImageSizeFits(width, height)) throw EInvalidGraphic("Bitmap size out of range");
  width_ = width;
  height_ = height;
  // pfDevice is stored as pf24bit, so PixelFormat never reports pfDevice.
  format_ = bits == 24 ? TPixelFormat::pf24bit : format;
  // Rows are padded to four bytes: width 5 at 24 bits gives (120 + 31) / 32 × 4 = 16 bytes.
  stride_ = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  hasAlpha_ = false;
  ReplacePalette(bits <= 8 ? DefaultPalette(bits) : std::vector<TColor>{});
  bits_.clear();
  bits_.resize(stride_ * static_cast<size_t>(height));
  // Unset leaves the pixel bytes to the caller and zeroes only the padding.
  if (fill == TBitmapFill::Unset) return ZeroRowPadding();
  // White at 24 bits is written as bytes directly. Other formats are zeroed and then painted white
  // through FillRect, which for an indexed format stores the palette entry nearest to white.
  if (fill == TBitmapFill::White && bits == 24) return FillWhite24();
  std::fill(bits_.begin(), bits_.end(), 0);
  if (fill == TBitmapFill::White) FillRect(0, 0, width, height, clWhite);
}

// A white 24-bit page is all ones but for the row padding, which stays zero
// as the file has it: one pass over a page-sized picture instead of two.
void TBitmap::FillWhite24() {
  std::fill(bits_.begin(), bits_.end(), 0xFF);
  ZeroRowPadding();
}

// The bytes past the last pixel of each row; a packed format's last pixel
// byte belongs to the pixels.
void TBitmap::ZeroRowPadding() {
  // Width 5 at 24 bits uses 15 of 16 bytes, so one padding byte per row is zeroed. When used
  // equals stride_, there is nothing to zero.
  const size_t used = (static_cast<size_t>(width_) * BitsPerPixel() + 7) / 8;
  if (used == stride_) return;
  for (int y = 0; y < height_; ++y) std::memset(bits_.data() + static_cast<size_t>(y) * stride_ + used, 0, stride_ - used);
}

void TBitmap::SetSize(int width, int height) { Reset(width, height, format_); }

void TBitmap::SetPixelFormat(TPixelFormat format) {
  // Nothing is done when the bits agree and either the format is the same or pfDevice is asked of
  // a 24-bit bitmap.
  if (FormatBits(format) == BitsPerPixel() && (format == format_ || format == TPixelFormat::pfDevice)) return;
  // Copies through colours into a white bitmap of the new format. Indexed targets take the nearest
  // entry of their default palette, and any alpha is dropped.
  TBitmap converted(width_, height_, format);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) converted.SetPixel(x, y, Pixel(x, y));
  // Only the layout fields are taken; width, height, the copy mode and the transparency settings
  // stay.
  format_ = converted.format_;
  stride_ = converted.stride_;
  hasAlpha_ = false;
  bits_ = std::move(converted.bits_);
  ReplacePalette(std::move(converted.palette_));
}

void TBitmap::SetPalette(std::vector<TColor> palette) {
  int bits = BitsPerPixel();
  // 1u << bits allows 2, 16 or 256 entries.
  if (bits > 8 || palette.empty() || palette.size() > (1u << bits)) throw EInvalidGraphic("Invalid palette");
  ReplacePalette(std::move(palette));
}

void TBitmap::ReplacePalette(std::vector<TColor> palette) {
  palette_ = std::move(palette);
  // Cached indices belong to the old palette, so every palette change passes through here.
  nearest_.clear();
}

std::span<uint8_t> TBitmap::ScanLine(int y) {
  // Throws for a row outside the bitmap; the span includes the row padding.
  if (y < 0 || y >= height_) throw EInvalidGraphic("Scan line index out of range");
  return {bits_.data() + static_cast<size_t>(y) * stride_, stride_};
}

std::span<const uint8_t> TBitmap::ScanLine(int y) const { return const_cast<TBitmap*>(this)->ScanLine(y); }

// Reads outside the bitmap return 0 rather than throwing. 1-bit pixels are stored most significant
// bit first and 4-bit pixels high nibble first: x = 3 reads bit 4 of byte 0 at 1 bit, and the low
// nibble of byte 1 at 4 bits.
uint8_t TBitmap::PixelIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
  switch (BitsPerPixel()) {
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return row[x / 2] >> (x % 2 == 0 ? 4 : 0) & 0xF;
    case 8: return row[x];
    default: return 0;
  }
}

// Writes outside the bitmap, or on 24- and 32-bit bitmaps, do nothing. The index is masked to the
// pixel's bits, so index 5 at 1 bit stores 1.
void TBitmap::SetPixelIndex(int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = bits_.data() + static_cast<size_t>(y) * stride_;
  switch (BitsPerPixel()) {
    case 1: {
      uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
      row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~mask) | ((index & 1) ? mask : 0));
      break;
    }
    case 4: {
      int shift = x % 2 == 0 ? 4 : 0;
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0xF << shift)) | (index & 0xF) << shift);
      break;
    }
    case 8: row[x] = index; break;
    default: break;
  }
}

TColor TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
  int bits = BitsPerPixel();
  if (bits <= 8) {
    uint8_t index = PixelIndex(x, y);
    // An index past the end of a short palette reads as black.
    return index < palette_.size() ? palette_[index] : clBlack;
  }
  // Blue, green and red are the first three bytes; a 32-bit pixel's fourth byte is skipped here.
  const uint8_t* p = bits_.data() + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * (bits / 8);
  return MakeColor(p[2], p[1], p[0]);
}

void TBitmap::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  TColor rgb = ColorToRGB(color);
  int bits = BitsPerPixel();
  if (bits <= 8) {
    SetPixelIndex(x, y, NearestIndex(rgb));
    return;
  }
  // Only three bytes are written, so a 32-bit pixel keeps its fourth byte.
  uint8_t* p = bits_.data() + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * (bits / 8);
  p[0] = Blue(rgb);
  p[1] = Green(rgb);
  p[2] = Red(rgb);
}

uint8_t TBitmap::NearestIndex(TColor rgb) {
  // 4096 slots, allocated on first use after each palette change.
  if (nearest_.empty()) nearest_.assign(size_t{1} << kNearestSlotBits, 0);
  const auto key = static_cast<uint32_t>(rgb);
  uint64_t& slot = nearest_[(key * kGoldenRatioHash) >> (32 - kNearestSlotBits)];
  // A slot stores the colour it answers for, so a hash collision only costs a fresh search that
  // overwrites the slot.
  if ((slot & kNearestFilled) == 0 || static_cast<uint32_t>(slot >> kNearestColorShift & 0xFFFFFF) != key) {
    slot = kNearestFilled | uint64_t{key} << kNearestColorShift | SearchNearestIndex(rgb);
  }
  return static_cast<uint8_t>(slot);
}

// Squared distance over red, green and blue; the strict < keeps the lowest index among equally
// near entries, and an empty palette gives 0.
uint8_t TBitmap::SearchNearestIndex(TColor rgb) const {
  uint8_t best = 0;
  int bestDistance = INT32_MAX;
  for (size_t i = 0; i < palette_.size(); ++i) {
    TColor entry = palette_[i];
    int dr = Red(entry) - Red(rgb), dg = Green(entry) - Green(rgb), db = Blue(entry) - Blue(rgb);
    int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

uint8_t TBitmap::Alpha(int x, int y) const {
  // SetHasAlpha allows alpha only at 32 bits, so the fourth byte of the pixel is read directly.
  if (!hasAlpha_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 255;
  return bits_[static_cast<size_t>(y) * stride_ + static_cast<size_t>(x) * 4 + 3];
}

void TBitmap::Blend(int x, int y, TColor source, uint8_t alpha) {
  // A fully clear source pixel leaves the target untouched, also under the AND and OR modes.
  if (alpha == 0) return;
  if (alpha != 255) {
    // Straight alpha over what the pixel holds, rounded.
    const TColor under = Pixel(x, y);
    const auto mix = [alpha](uint8_t over, uint8_t back) {
      // Example: over 200, back 100, alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
      return static_cast<uint8_t>((over * alpha + back * (255 - alpha) + 127) / 255);
    };
    source = MakeColor(mix(Red(source), Red(under)), mix(Green(source), Green(under)), mix(Blue(source), Blue(under)));
  }
  // The copy mode acts after blending: the blended colour is ANDed or ORed with what the pixel
  // held.
  if (copyMode_ == TCopyMode::cmSrcAnd) source = Pixel(x, y) & ColorToRGB(source);
  if (copyMode_ == TCopyMode::cmSrcPaint) source = Pixel(x, y) | ColorToRGB(source);
  SetPixel(x, y, source);
}

void TBitmap::FillRect(int left, int top, int right, int bottom, TColor color) {
  // Clipped to the bitmap; an empty or inverted rectangle draws nothing.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width_);
  bottom = std::min(bottom, height_);
  if (left >= right || top >= bottom) return;
  // One colour: set the first row, copy its bytes to the others where they
  // hold the filled pixels and nothing else: whole-byte pixels, or packed
  // pixels across the full width (32-bit pixels keep their fourth byte).
  const int bits = BitsPerPixel();
  const bool copyRows = bits == 8 || bits == 24 || (bits < 8 && left == 0 && right == width_);
  for (int y = top; y < (copyRows ? top + 1 : bottom); ++y)
    for (int x = left; x < right; ++x) SetPixel(x, y, color);
  if (!copyRows) return;
  // The first row's bytes from..from+count are copied. At 24 bits, left 2 and right 5 give from 6
  // and count 15 − 6 = 9.
  const size_t from = static_cast<size_t>(left) * bits / 8;
  const size_t count = (static_cast<size_t>(right) * bits + 7) / 8 - from;
  const uint8_t* first = bits_.data() + static_cast<size_t>(top) * stride_ + from;
  for (int y = top + 1; y < bottom; ++y) std::memcpy(bits_.data() + static_cast<size_t>(y) * stride_ + from, first, count);
}

// Passes the source's own size, so StretchDraw maps pixels one to one.
void TBitmap::Draw(int x, int y, const TGraphic& graphic) {
  std::unique_ptr<TBitmap> holder;
  const TBitmap& source = PixelsOf(graphic, holder);
  StretchDraw(x, y, x + source.Width(), y + source.Height(), source);
}

void TBitmap::StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic) {
  // 64-bit widths, since right − left of two ints can exceed int.
  int64_t width = int64_t{right} - left, height = int64_t{bottom} - top;
  if (width <= 0 || height <= 0 || graphic.Empty()) return;
  std::unique_ptr<TBitmap> holder;
  const TBitmap& source = PixelsOf(graphic, holder);
  for (int y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
    // Each target pixel takes the source pixel at (y − top) × sourceHeight / height, rounded down;
    // a 2-row source over 5 rows uses rows 0, 0, 0, 1, 1.
    int sy = static_cast<int>((y - int64_t{top}) * source.Height() / height);
    for (int x = std::max(left, 0); x < std::min(right, width_); ++x) {
      const int sx = static_cast<int>((x - int64_t{left}) * source.Width() / width);
      Blend(x, y, source.Pixel(sx, sy), source.Alpha(sx, sy));
    }
  }
}

// Both return a full copy, including the copy mode and the transparency settings.
std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }

std::unique_ptr<TBitmap> TBitmap::Rasterize() const { return std::make_unique<TBitmap>(*this); }

// No file header: the rows follow the palette, at 40 + 4 × palette entries.
std::vector<uint8_t> TBitmap::SaveToDib() const {
  const TDibRows rows{width_, height_, BitsPerPixel(), palette_, bits_, stride_};
  std::vector<uint8_t> dib;
  dib.reserve(rows.DibSize());
  AppendDib(dib, rows);
  return dib;
}

std::vector<uint8_t> TBitmap::SaveToBytes() const {
  return BmpFile<std::vector<uint8_t>>({width_, height_, BitsPerPixel(), palette_, bits_, stride_});
}

TRawBytes TBitmap::SaveToRawBytes() const {
  return BmpFile<TRawBytes>({width_, height_, BitsPerPixel(), palette_, bits_, stride_});
}

// FormatBits throws first for an unsupported format. Then the size must fit the image limits, the
// palette may hold at most 2^bits entries (none for 24 and 32 bits), and RowsFit must hold.
TRawBytes TBitmap::FileOfRows(int width, int height, TPixelFormat format, std::span<const TColor> palette,
                              std::span<const uint8_t> rows, size_t rowStride) {
  const TDibRows dib{width, height, FormatBits(format), palette, rows, rowStride};
  if (!limits::ImageSizeFits(width, height) || palette.size() > (dib.Bits <= 8 ? size_t{1} << dib.Bits : 0) ||
      !RowsFit(dib))
    throw EInvalidGraphic("Bitmap rows do not fit");
  return BmpFile<TRawBytes>(dib);
}

// Byte 10 gives the rows' offset from the file start, and LoadFromDib wants it from the DIB start,
// so 14 is subtracted. An offset inside the file header becomes 0, which LoadFromDib replaces with
// the end of the palette.
void TBitmap::LoadFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  uint32_t bitsOffset = GetLE32(bytes, 10);
  LoadFromDib(bytes.subspan(kFileHeaderSize), bitsOffset >= kFileHeaderSize ? bitsOffset - kFileHeaderSize : 0);
}

// Parses and checks everything and fills a temporary bitmap before taking any of its fields, so a
// throw leaves this bitmap unchanged.
void TBitmap::LoadFromDib(std::span<const uint8_t> dib, size_t bitsOffset) {
  if (!Fits(dib, 0, kCoreHeaderSize)) throw EInvalidGraphic("Bitmap image is not valid");
  uint32_t headerSize = GetLE32(dib, 0);
  int64_t width, height;
  unsigned bitCount;
  uint32_t compression = kBiRgb, colorsUsed = 0;
  size_t entrySize = 4, tablesAt = headerSize;
  // OS/2 core header: unsigned 16-bit width and height, 3-byte palette entries and no compression
  // field.
  if (headerSize == kCoreHeaderSize) {
    width = GetLE16(dib, 4);
    height = GetLE16(dib, 6);
    bitCount = GetLE16(dib, 10);
    entrySize = 3;
  } else if (headerSize >= kInfoHeaderSize && Fits(dib, 0, headerSize)) {
    width = static_cast<int32_t>(GetLE32(dib, 4));
    height = static_cast<int32_t>(GetLE32(dib, 8));
    bitCount = GetLE16(dib, 14);
    compression = GetLE32(dib, 16);
    colorsUsed = GetLE32(dib, 32);
  } else {
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  if (compression == kBiBitfields) {
    // Only the layout that equals plain 32-bit blue-green-red-unused.
    size_t masksAt = kInfoHeaderSize;
    // After a 40-byte header the three masks follow it and push the palette 12 bytes on; longer
    // headers contain the masks.
    if (headerSize == kInfoHeaderSize) tablesAt += 12;
    if (bitCount != 32 || !Fits(dib, masksAt, 12) || GetLE32(dib, masksAt) != 0xFF0000 ||
        GetLE32(dib, masksAt + 4) != 0xFF00 || GetLE32(dib, masksAt + 8) != 0xFF)
      throw EInvalidGraphic("Unsupported bitmap bit fields");
  } else if (compression != kBiRgb) {
    throw EInvalidGraphic("Compressed bitmaps are not supported");
  }
  // A negative height means the rows are stored top-down.
  bool topDown = height < 0;
  height = std::abs(height);
  // Checked in 64 bits, before the narrowing to int.
  if (width > limits::kMaxImageSide || height > limits::kMaxImageSide || width < 0)
    throw EInvalidGraphic("Bitmap size out of range");
  TPixelFormat format = FormatOfBits(bitCount);
  size_t maxEntries = bitCount <= 8 ? size_t{1} << bitCount : 0;
  // An indexed file with colorsUsed 0 has the full 2^bits table. A 24- or 32-bit file's table of
  // colorsUsed entries is only checked for presence and skipped.
  size_t entries = bitCount <= 8 && colorsUsed == 0 ? maxEntries : colorsUsed;
  if (!Fits(dib, tablesAt, CheckedMul(entries, entrySize).value_or(UINT64_MAX)))
    throw EInvalidGraphic("Bitmap palette truncated");
  size_t paletteEnd = tablesAt + entries * entrySize;
  // The rows must be there before anything is allocated for them.
  uint64_t needed = CheckedMul((static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4, height).value_or(UINT64_MAX);
  // The header's offset is used only when it lies past the palette and all rows fit from there.
  // Otherwise the rows start right after the palette, e.g. at 1064 for a 40-byte header and 256
  // entries.
  size_t at = bitsOffset >= paletteEnd && Fits(dib, bitsOffset, needed) ? bitsOffset : paletteEnd;
  if (!Fits(dib, at, needed)) throw EInvalidGraphic("Bitmap data truncated");

  // Unset, because each row is copied in whole below, padding included.
  TBitmap loaded(static_cast<int>(width), static_cast<int>(height), format, TBitmapFill::Unset);
  if (bitCount <= 8) {
    std::vector<TColor> palette;
    // A table longer than 2^bits entries is cut to that many.
    for (size_t i = 0; i < std::min(entries, maxEntries); ++i) {
      size_t at = tablesAt + i * entrySize;
      // Entries are stored blue, green, red, plus one unused byte in the 4-byte form.
      palette.push_back(MakeColor(dib[at + 2], dib[at + 1], dib[at]));
    }
    if (!palette.empty()) loaded.ReplacePalette(std::move(palette));
  }
  // A zero-width bitmap has no bytes to copy (and no buffer to copy into).
  for (int row = 0; loaded.stride_ > 0 && row < loaded.height_; ++row) {
    // Bottom-up files hold the last row first: with height 3, file row 0 goes to y = 2.
    int y = topDown ? row : loaded.height_ - 1 - row;
    std::memcpy(loaded.ScanLine(y).data(), dib.data() + at + static_cast<size_t>(row) * loaded.stride_, loaded.stride_);
  }
  // Only the picture's fields are replaced; the copy mode and the transparency settings stay.
  width_ = loaded.width_;
  height_ = loaded.height_;
  format_ = loaded.format_;
  stride_ = loaded.stride_;
  bits_ = std::move(loaded.bits_);
  // Through ReplacePalette, so the nearest-colour cache is emptied.
  ReplacePalette(std::move(loaded.palette_));
}

}  // namespace orv
