/*
 * Writes and walks PNG chunks, reads the IHDR and pHYs bodies, sizes rows and interlace passes,
 * and unfilters inflated image data. A chunk goes out as a big-endian length, its type, its body
 * and a zlib CRC-32. The walker hands each chunk to a callback as views into the file, so those
 * views last only as long as the file's bytes. PngFilteredSize and UnfilterPngRows go through the
 * same pass list from PngPasses, and both skip passes with no columns or rows. As a result, the
 * size one gives is exactly what the other consumes.
 */
#include "GpPngFormat.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "PdxFlate.h"

#include "ByteOrder.h"

namespace orv::pdx {

namespace {
constexpr size_t kChunkHead = 8;  // length and type
constexpr size_t kCrcBytes = 4;
constexpr size_t kTypeBytes = 4;
}  // namespace

void PutPngChunk(std::string& out, std::string_view type, std::string_view body) {
  PutBE32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.append(type.substr(0, kTypeBytes));
  // A short type is padded with spaces to four bytes, so "IDA" becomes "IDA "; a longer one was
  // cut by substr above.
  out.append(kTypeBytes - std::min(type.size(), kTypeBytes), ' ');
  out.append(body);
  // start was taken after the length was written, so the CRC covers type and body but not the
  // length.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(out.size() - start));
  PutBE32(out, static_cast<uint32_t>(crc));
}

bool WalkPngChunks(std::span<const uint8_t> file, const std::function<bool(const TPngChunk&)>& visit) {
  if (file.size() < kPngSignature.size() ||
      std::string_view(reinterpret_cast<const char*>(file.data()), kPngSignature.size()) != kPngSignature)
    return false;
  size_t pos = kPngSignature.size();
  // pos never passes file.size(): it moves by a chunk only after the length check, and by the CRC
  // only when four bytes remain. This keeps these subtractions from wrapping.
  while (file.size() - pos >= kChunkHead) {
    const uint32_t length = GetBE32(file, pos);
    // Comparing with what remains instead of adding to pos cannot overflow. A chunk running past
    // the end stops the walk unvisited, and the result is still true.
    if (length > file.size() - pos - kChunkHead) break;
    const auto* text = reinterpret_cast<const char*>(file.data());
    const TPngChunk chunk{pos, {text + pos + 4, kTypeBytes}, {text + pos + kChunkHead, length}};
    pos += kChunkHead + size_t{length};
    // The CRC is skipped and never checked here.
    if (!visit(chunk) || file.size() - pos < kCrcBytes) break;
    pos += kCrcBytes;
  }
  return true;
}

TPngHeader ReadPngHeader(std::string_view body) {
  constexpr size_t kHeaderBytes = 13;
  if (body.size() < kHeaderBytes) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(body.data());
  // Bytes 8 to 12 are bit depth, colour type, compression, filter and interlace method, in IHDR
  // order.
  return {GetBE32(AsBytes(body), 0), GetBE32(AsBytes(body), 4), p[8], p[9], p[10], p[11], p[12], true};
}

TPngResolution ReadPngResolution(std::string_view body) {
  constexpr size_t kResolutionBytes = 9;
  if (body.size() < kResolutionBytes) return {};
  const auto* p = reinterpret_cast<const uint8_t*>(body.data());
  return {GetBE32(AsBytes(body), 0), GetBE32(AsBytes(body), 4), p[8], true};
}

std::span<const TPngPass> PngPasses(bool interlaced) {
  return interlaced ? std::span<const TPngPass>(kAdam7Passes) : std::span<const TPngPass>(kPngWholeImage);
}

int PngChannels(uint8_t colorType) {
  switch (colorType) {
    case 0: case 3: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    default: return 0;
  }
}

bool PngDepthFits(uint8_t colorType, uint8_t depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Bits are rounded up to whole bytes: 3 pixels at 1 bit take (3 + 7) / 8 = 1 byte, and at 24 bits
// they take 9.
uint64_t PngRowBytes(uint64_t width, uint64_t bitsPerPixel) { return (width * bitsPerPixel + 7) / 8; }

uint64_t PngFilteredSize(uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced) {
  uint64_t total = 0;
  for (const auto& pass : PngPasses(interlaced)) {
    const uint64_t columns = pass.Columns(width);
    // Each row adds one filter byte: width 5, height 2 at 8 bits, not interlaced, gives 2 * (1 +
    // 5) = 12.
    if (columns > 0) total += pass.Rows(height) * (1 + PngRowBytes(columns, bitsPerPixel));
  }
  return total;
}

void UnfilterPngRows(std::string_view raw, uint64_t width, uint64_t height, uint64_t bitsPerPixel, bool interlaced,
                     TPngShortRows shortRows, const std::function<void(const TPngRow&)>& place) {
  size_t pos = 0;
  for (const auto& pass : PngPasses(interlaced)) {
    const uint64_t columns = pass.Columns(width);
    if (columns == 0 || pass.Rows(height) == 0) continue;
    const auto rowBytes = static_cast<size_t>(PngRowBytes(columns, bitsPerPixel));
    // The filter's byte distance is a whole pixel's bytes, or 1 for depths below 8 bits.
    const size_t pixel = std::max<size_t>(1, static_cast<size_t>(bitsPerPixel / 8));
    // prior restarts as zeros for each pass, so the first row of every pass filters against a zero
    // row.
    std::vector<uint8_t> prior(rowBytes, 0), row(rowBytes);
    // y counts image rows, not rows of the pass, so TPngRow.Y is already the picture's row.
    for (uint64_t y = static_cast<uint64_t>(pass.Y0); y < height; y += static_cast<uint64_t>(pass.DY)) {
      // EndPass moves on to the next pass; EndAll returns and leaves every remaining row unplaced.
      if (raw.size() - pos < rowBytes + 1) {
        if (shortRows == TPngShortRows::EndPass) break;
        return;
      }
      const int filter = static_cast<uint8_t>(raw[pos]);
      std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(pos + 1), rowBytes, row.begin());
      pos += rowBytes + 1;
      UndoPngRowFilter(filter, row, prior, pixel);
      place({pass, y, columns, row});
      // The samples handed to place live in a buffer that a later row overwrites, so place must
      // copy what it keeps.
      prior.swap(row);
    }
  }
}

}  // namespace orv::pdx
