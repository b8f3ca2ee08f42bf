#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The parts of the PNG file format that its reader and writer share: the
// signature, chunks with their CRC, and the interlace passes.
namespace orv::pdx {

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// Length, type (blank-padded and cut to four characters), data and the
// CRC-32 of type and data.
void PutPngChunk(std::string& out, std::string_view type, std::string_view body);

struct TPngChunk {
  size_t Start = 0;  // offset of the length field
  std::string_view Type;
  std::string_view Body;
};
// Calls visit for each chunk after the signature until it answers false.
// A chunk whose data runs past the end ends the walk unvisited; one whose
// CRC is cut off is the last visited. False when the signature is wrong.
bool WalkPngChunks(std::span<const uint8_t> file, const std::function<bool(const TPngChunk&)>& visit);

// The IHDR fields as stored; Read is false for a body shorter than 13 bytes.
struct TPngHeader {
  uint32_t Width = 0, Height = 0;
  uint8_t BitDepth = 0, ColorType = 0, CompressionMethod = 0, FilterMethod = 0, InterlaceMethod = 0;
  bool Read = false;
};
TPngHeader ReadPngHeader(std::string_view body);

// The pHYs fields as stored; Read is false for a body shorter than 9 bytes.
struct TPngResolution {
  uint32_t X = 0, Y = 0;
  uint8_t Unit = 0;  // 1: pixels a metre; 0: an aspect ratio only
  bool Read = false;
};
TPngResolution ReadPngResolution(std::string_view body);

// One interlace pass: first column and row, steps between them.
struct TPngPass {
  int X0, Y0, DX, DY;
  uint64_t Columns(uint64_t width) const { return width > uint64_t(X0) ? (width - X0 + DX - 1) / DX : 0; }
  uint64_t Rows(uint64_t height) const { return height > uint64_t(Y0) ? (height - Y0 + DY - 1) / DY : 0; }
};
inline constexpr std::array<TPngPass, 7> kAdam7Passes{{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}};
inline constexpr std::array<TPngPass, 1> kPngWholeImage{{{0, 0, 1, 1}}};
std::span<const TPngPass> PngPasses(bool interlaced);

// Samples a pixel of the colour type carries (0 for an unknown type), and
// whether the depth is one the type allows.
int PngChannels(uint8_t colorType);
bool PngDepthFits(uint8_t colorType, uint8_t depth);

// Bytes of a row of width pixels at bitsPerPixel, without the filter byte.
uint64_t PngRowBytes(uint64_t width, uint64_t bitsPerPixel);
// Filtered bytes (with the filter byte of each row) all passes take.
uint64_t PngFilteredSize(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced);

// What a row the inflated data is too short for becomes: the end of its
// pass (a later, narrower pass may still find its rows), or the end of all
// rows, it and every row after it left to the caller.
enum class TPngShortRows { EndPass, EndAll };

// One unfiltered row: its pass, its row in the image and its columns.
struct TPngRow {
  const TPngPass& Pass;
  uint64_t Y;
  uint64_t Columns;
  std::span<const uint8_t> Samples;
};

// Undoes the row filters of the inflated data, pass by pass, and hands each
// row to place.
void UnfilterPngRows(std::string_view raw, uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced,
                     TPngShortRows shortRows, const std::function<void(const TPngRow&)>& place);

}  // namespace orv::pdx
