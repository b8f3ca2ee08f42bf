#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Graphic.h"
#include "GraphicsTypes.h"
#include "RawBytes.h"

namespace orv {

// How drawing combines the source with what the bitmap holds: a plain copy,
// the bitwise AND of both (the GDI raster operation SRCAND) or their OR
// (SRCPAINT).
enum class TCopyMode : uint8_t { cmSrcCopy, cmSrcAnd, cmSrcPaint };

// What a new bitmap's pixels start as: white, zero bytes, or unset for a
// caller that writes every row's pixel bytes (page-sized pictures are not
// filled twice; the row padding is zero all the same, as the file has it).
enum class TBitmapFill : uint8_t { White, Zero, Unset };

// An in-memory raster laid out like a Windows device-independent bitmap:
// rows top-down in memory, each padded to a multiple of four bytes, pixels
// as palette indices (1, 4, 8 bits) or blue-green-red(-unused) bytes
// (24, 32 bits). Its file form is a BMP file.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  // Every pixel white. Raises EInvalidGraphic for a size beyond the image
  // limits or a format other than 1, 4, 8, 24 or 32 bits (pfDevice: 24).
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
  TBitmap(int width, int height, TPixelFormat format, TBitmapFill fill);

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  int BitsPerPixel() const;
  size_t RowStride() const { return stride_; }

  // Resizes; every pixel becomes white.
  void SetSize(int width, int height);
  // Changes the layout and keeps the picture (colours become the nearest
  // palette entry when the new format is indexed).
  void SetPixelFormat(TPixelFormat format);

  // The colours of the indexed formats; empty for 24 and 32 bits. A new
  // indexed bitmap gets a default palette (black and white, the 16 VGA
  // colours, or 3-3-2 levels of red, green and blue).
  const std::vector<TColor>& Palette() const { return palette_; }
  // Raises EInvalidGraphic unless the format is indexed and the palette has
  // 1 to 2^bits entries.
  void SetPalette(std::vector<TColor> palette);

  // Colour of a pixel as 0x00BBGGRR; clNone outside the bitmap.
  TColor Pixel(int x, int y) const;
  // Outside the bitmap nothing happens; indexed formats store the nearest
  // palette entry.
  void SetPixel(int x, int y, TColor color);
  // Palette index of a pixel of an indexed bitmap (0 for other formats).
  uint8_t PixelIndex(int x, int y) const;
  void SetPixelIndex(int x, int y, uint8_t index);

  // Whether the fourth byte of each 32-bit pixel is its opacity (0 clear,
  // 255 opaque) rather than unused: drawing the bitmap then blends it over
  // what is under it. A new or resized bitmap has none.
  bool HasAlpha() const { return hasAlpha_; }
  void SetHasAlpha(bool value) { hasAlpha_ = value && BitsPerPixel() == 32; }
  // The opacity of a pixel: its fourth byte with an alpha channel, else opaque.
  uint8_t Alpha(int x, int y) const;

  std::span<uint8_t> ScanLine(int y);
  std::span<const uint8_t> ScanLine(int y) const;

  // Fills the pixels with left <= x < right and top <= y < bottom (clipped).
  void FillRect(int left, int top, int right, int bottom, TColor color);
  // Draws a graphic unscaled with its top-left corner at (x, y), through
  // the copy mode.
  void Draw(int x, int y, const TGraphic& graphic);
  // Draws a graphic scaled into the rectangle (nearest pixel), through the
  // copy mode.
  void StretchDraw(int left, int top, int right, int bottom, const TGraphic& graphic);

  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
  // Kept for the code that hands the bitmap on; the pixels do not change.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor color) { transparentColor_ = color; }

  std::unique_ptr<TGraphic> Clone() const override;
  std::unique_ptr<TBitmap> Rasterize() const override;

  // The BMP file: 14-byte file header, 40-byte info header, palette, rows
  // bottom-up.
  std::vector<uint8_t> SaveToBytes() const override;
  TRawBytes SaveToRawBytes() const override;
  // The same file of rows held in another layout: row y of the picture at
  // rows[y × rowStride], its pixel bytes taken, its padding written as zero
  // (a palette for 1 to 8 bits). Raises EInvalidGraphic where the rows or
  // the palette do not fit the size and format.
  static TRawBytes FileOfRows(int width, int height, TPixelFormat format, std::span<const TColor> palette,
                              std::span<const uint8_t> rows, size_t rowStride);
  // Reads uncompressed BMP files of 1, 4, 8, 24 and 32 bits (also 32 bits
  // with the standard bit fields), bottom-up or top-down, with an OS/2 or
  // Windows info header.
  void LoadFromBytes(std::span<const uint8_t> bytes) override;

  // The packed device-independent form: info header, palette and rows, as
  // a metafile record or a clipboard carries it. bitsOffset is where the
  // rows start within dib.
  std::vector<uint8_t> SaveToDib() const;
  void LoadFromDib(std::span<const uint8_t> dib, size_t bitsOffset);

 private:
  void Reset(int width, int height, TPixelFormat format, TBitmapFill fill = TBitmapFill::White);
  void FillWhite24();
  void ZeroRowPadding();
  void ReplacePalette(std::vector<TColor> palette);
  // The palette entry nearest to rgb, searched once per distinct colour.
  uint8_t NearestIndex(TColor rgb);
  uint8_t SearchNearestIndex(TColor rgb) const;
  void Blend(int x, int y, TColor source, uint8_t alpha);

  int width_ = 0;
  int height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  size_t stride_ = 0;
  TRawBytes bits_;
  std::vector<TColor> palette_;
  // Colours already searched in the palette: a direct-mapped table of
  // (1 << 32 | rgb << 8 | index), filled on first use, emptied with the palette.
  std::vector<uint64_t> nearest_;
  bool hasAlpha_ = false;
  TCopyMode copyMode_ = TCopyMode::cmSrcCopy;
  bool transparent_ = false;
  TColor transparentColor_ = clNone;
};

}  // namespace orv
