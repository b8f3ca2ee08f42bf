/*
 * Turns a bitmap into a GIF87a file. SetBitmap reduces the picture to a paletted bitmap of at most
 * 256 colours and keeps its size and palette. SaveToStream then writes the file in order: the
 * header with the logical screen descriptor, one image descriptor followed by the 256-entry local
 * colour table, the pixel indices compressed by TGIFEncoder, and the trailer. SaveToStream needs a
 * SetBitmap before it.
 */
#include "PdxGIF.h"

#include <algorithm>
#include <vector>

#include "Bitmap.h"
#include "ByteOrder.h"
#include "GifImage.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kPaletteSize = 256;
constexpr int kColorBits = 8;
// Screen descriptor: no global colour table, colour resolution 8 bits.
constexpr uint8_t kScreenFlags = 0x70;
// Image descriptor: a local colour table of 2^(7 + 1) entries, not interlaced.
constexpr uint8_t kImageFlags = 0x87;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
// The format's sizes are 16-bit.
constexpr int kMaxGifSide = 0xFFFF;

}  // namespace

TPDFGIFWriter::TPDFGIFWriter() = default;
TPDFGIFWriter::~TPDFGIFWriter() = default;

void TPDFGIFWriter::SetBitmap(TBitmap& bitmap) {
  // Cleared first, so that if the reduction fails, no earlier picture is left for SaveToStream to
  // write.
  reduced_.reset();
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  TColorQuantizer quantizer(kPaletteSize, kColorBits);
  reduced_ = quantizer.Reduce(bitmap);
  width_ = reduced_->Width();
  height_ = reduced_->Height();
  // Table entries past the reduction's colours stay black; a reduction to 3 colours writes 253
  // black entries.
  palette_.fill(clBlack);
  const auto& colors = reduced_->Palette();
  std::copy_n(colors.begin(), std::min<size_t>(colors.size(), palette_.size()), palette_.begin());
}

bool TPDFGIFWriter::SaveToStream(TStream& stream) const {
  if (!reduced_ || width_ > kMaxGifSide || height_ > kMaxGifSide) return false;
  // Signature, then the screen's width and height, its flags, background index 0 and aspect 0,
  // then the image separator.
  std::vector<uint8_t> head = {'G', 'I', 'F', '8', '7', 'a'};
  PutLE16(head, static_cast<uint32_t>(width_));
  PutLE16(head, static_cast<uint32_t>(height_));
  head.insert(head.end(), {kScreenFlags, 0, 0, kImageSeparator});
  // The image's left and top offsets, both 0: the one image covers the whole screen.
  PutLE16(head, 0);
  PutLE16(head, 0);
  PutLE16(head, static_cast<uint32_t>(width_));
  PutLE16(head, static_cast<uint32_t>(height_));
  head.push_back(kImageFlags);
  // The three low bytes of each colour, lowest first, give 768 table bytes.
  for (TColor color : palette_) {
    head.insert(head.end(), {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                             static_cast<uint8_t>(color >> 16)});
  }
  stream.Write(head.data(), static_cast<int32_t>(head.size()));
  std::vector<uint8_t> indices;
  indices.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  // One index byte per pixel; only the first width_ bytes of each scan line are taken, so any row
  // padding is left out.
  for (int y = 0; y < height_; ++y) {
    const auto row = reduced_->ScanLine(y);
    indices.insert(indices.end(), row.begin(), row.begin() + width_);
  }
  TGIFEncoder().Encode(stream, indices, kColorBits, width_, height_, kPaletteSize - 1);
  stream.Write(&kTrailer, 1);
  return true;
}

}  // namespace orv::pdx
