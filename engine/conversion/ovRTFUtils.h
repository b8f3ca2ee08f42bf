#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "GraphicsTypes.h"

namespace orv {

class TBitmap;

// The picture encoders of the RTF writer. All raise on failure (codec or
// compression errors, an empty bitmap); nothing here catches.

// A PNG file of the bitmap: IHDR (8 bits, colour type 2; an indexed bitmap
// keeps its depth, colour type 3, with a PLTE chunk; a bitmap with an alpha
// channel colour type 6, which keeps it), a tRNS chunk naming the
// transparent colour (so clNone makes white transparent; none for colour
// type 6), the rows
// deflated at level 3 in IDAT chunks of 10240 bytes (the last with the rest,
// possibly empty), IEND.
std::vector<uint8_t> BitmapToPNG(const TBitmap& bitmap, TColor transparentColor);
// The pixels of a PNG file BitmapToPNG wrote: a 24-bit bitmap, a 32-bit
// one with its alpha channel, or an indexed one of the file's depth and
// palette. Raises EInvalidGraphic for any other PNG.
std::unique_ptr<TBitmap> PNGToBitmap(std::span<const uint8_t> png);

// A JFIF file of the bitmap at the quality (1 to 100); a bitmap one pixel
// high is encoded two pixels high, the added row white.
std::vector<uint8_t> BitmapToJPEG(const TBitmap& bitmap, int quality);

// The bytes as one zlib stream (deflateInit at the level, 0 to 9).
std::vector<uint8_t> CompressStream(std::span<const uint8_t> bytes, int level);

// CRC-32 as PNG uses it: reflected polynomial 0xEDB88320, start value all
// ones, result complemented.
uint32_t StreamCRC32(std::span<const uint8_t> bytes);

// Hexadecimal text of a Windows metafile that shows the bitmap: the
// metafile header and the records up to the head of its stretch-DIB record.
// dib receives the record's body, the bitmap file without its 14-byte file
// header; the end record ("030000000000") follows it.
std::string BitmapToWMF(const TBitmap& bitmap, std::vector<uint8_t>& dib);

}  // namespace orv
