/*
 * Wraps one already-compressed strip of fax or LZW data in a minimal little-endian TIFF, and saves
 * a bitmap as TIFF through the canvas's image encoder. TPDFTIFFMaker::SaveToStream reserves 128
 * bytes for the header, puts the strip right after them, then the two resolution rationals at the
 * next 32-byte boundary, and last the single image directory. Entries builds that directory in
 * ascending tag order, pointing its resolution tags at the rationals' offset. SaveBitmapAsTIFF
 * patches the resolution into a BMP copy of the bitmap before handing it to the encoder.
 */
#include "PdxTIFF.h"

#include <cmath>

#include "Bitmap.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

enum class TTIFFType : uint16_t { Short = 3, Long = 4, Rational = 5 };

// The strip always starts here; the header needs only 8 of these bytes.
constexpr uint32_t kStripOffset = 128;
constexpr uint32_t kAlignment = 32;
constexpr uint32_t kRationalBytes = 8;
constexpr uint32_t kEntryBytes = 12;
constexpr uint16_t kTiffMagic = 42;
constexpr size_t kBmpResolutionOffset = 38;
constexpr double kMillimetresPerInch = 25.4;

// Rounds up to a multiple of 32: 130 gives 160, 160 stays 160.
uint32_t RoundUp(uint32_t value) { return (value + kAlignment - 1) / kAlignment * kAlignment; }

// Grows the string with zeros when the position lies past its end, then stores the low byte first.
void Put16(std::string& out, size_t at, uint16_t v) {
  if (out.size() < at + 2) out.resize(at + 2, '\0');
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& out, size_t at, uint32_t v) {
  Put16(out, at, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

// Every entry has count 1 with its value inline in the entry.
TTIFFEntry Entry(uint16_t tag, TTIFFType type, uint32_t value) { return {tag, static_cast<uint16_t>(type), 1, value}; }

// Both Group 3 modes fall to the default 3; None never gets here, since Entries writes no
// compression tag for it.
uint16_t CompressionTag(TTIFFCompression mode) {
  switch (mode) {
    case TTIFFCompression::Group4: return 4;
    case TTIFFCompression::LZW: return 5;
    default: return 3;
  }
}

}  // namespace

// Tags are the standard TIFF numbers in ascending order: width, length, 1 bit per sample,
// compression, photometric, fill order 1, strip offset, 1 sample per pixel, rows per strip, strip
// bytes, X and Y resolution, T4 and T6 options, and resolution unit 2, inches. Resolution entries
// appear only when both values are above 0.
std::vector<TTIFFEntry> TPDFTIFFMaker::Entries(uint32_t rationalOffset) const {
  const bool fax3 = Compression == TTIFFCompression::Group3OneD || Compression == TTIFFCompression::Group3TwoD;
  const bool resolution = XResolution > 0 && YResolution > 0;
  std::vector<TTIFFEntry> entries{Entry(256, TTIFFType::Long, Width), Entry(257, TTIFFType::Long, Rows),
                                  Entry(258, TTIFFType::Short, 1)};
  if (Compression != TTIFFCompression::None) entries.push_back(Entry(259, TTIFFType::Short, CompressionTag(Compression)));
  entries.push_back(Entry(262, TTIFFType::Short, Photometric ? 1 : 0));
  entries.push_back(Entry(266, TTIFFType::Short, 1));
  entries.push_back(Entry(273, TTIFFType::Long, kStripOffset));
  entries.push_back(Entry(277, TTIFFType::Short, 1));
  entries.push_back(Entry(278, TTIFFType::Long, Rows));
  entries.push_back(Entry(279, TTIFFType::Long, static_cast<uint32_t>(Strip.size())));
  if (resolution) {
    entries.push_back(Entry(282, TTIFFType::Rational, rationalOffset));
    entries.push_back(Entry(283, TTIFFType::Rational, rationalOffset + kRationalBytes));
  }
  if (fax3)
    entries.push_back(
        Entry(292, TTIFFType::Long, (ByteAligned ? 4u : 0u) + (Compression == TTIFFCompression::Group3TwoD ? 1u : 0u)));
  if (Compression == TTIFFCompression::Group4) entries.push_back(Entry(293, TTIFFType::Long, 0));
  if (resolution) entries.push_back(Entry(296, TTIFFType::Short, 2));
  return entries;
}

void TPDFTIFFMaker::SaveToStream(TStream& stream) {
  std::string out(kStripOffset, '\0');
  out += Strip;
  // A 1000-byte strip ends at 1128, so the rationals start at 1152 and end at 1168, and the
  // directory lies at RoundUp(1168 + 32) = 1216; without resolution it lies at RoundUp(1184) =
  // 1184.
  uint32_t position = RoundUp(static_cast<uint32_t>(out.size()));
  const uint32_t rationalOffset = position;
  if (XResolution > 0 && YResolution > 0) {
    for (const int32_t dpi : {XResolution, YResolution}) {
      // Each rational is the DPI over 1.
      Put32(out, position, static_cast<uint32_t>(dpi));
      Put32(out, position + 4, 1);
      position += kRationalBytes;
    }
  }
  const uint32_t directory = RoundUp(position + kAlignment);
  out.resize(directory, '\0');
  out[0] = out[1] = 'I';
  Put16(out, 2, kTiffMagic);
  Put32(out, 4, directory);
  const std::vector<TTIFFEntry> entries = Entries(rationalOffset);
  Put16(out, directory, static_cast<uint16_t>(entries.size()));
  size_t at = directory + 2;
  for (const TTIFFEntry& e : entries) {
    Put16(out, at, e.Tag);
    Put16(out, at + 2, e.FieldType);
    Put32(out, at + 4, e.Count);
    Put32(out, at + 8, e.Value);
    at += kEntryBytes;
  }
  // A zero next-directory offset ends the file after one image.
  Put32(out, at, 0);
  stream.SetPosition(0);
  stream.Write(out.data(), static_cast<int32_t>(out.size()));
}

void SaveBitmapAsTIFF(const TBitmap& bitmap, TStream& stream, const TGDIPlusSettings& settings, double dpi) {
  std::vector<uint8_t> bmp = bitmap.SaveToBytes();
  if (dpi > 0 && bmp.size() >= kBmpResolutionOffset + 8) {
    std::string resolution;
    // Bytes 38–45 of a BMP hold the horizontal and vertical pixels per metre; 300 DPI gives
    // trunc(300000 / 25.4) = 11811.
    const auto perMetre = static_cast<uint32_t>(std::trunc(dpi * 1000 / kMillimetresPerInch));
    Put32(resolution, 0, perMetre);
    Put32(resolution, 4, perMetre);
    std::copy(resolution.begin(), resolution.end(), bmp.begin() + kBmpResolutionOffset);
  }
  // The 1×1 canvas exists only to set up the encoder and draws nothing.
  TBitmap canvas(1, 1);
  TPDFPicasso picasso;
  picasso.UseGDIPlus(&canvas, settings);
  TGpClsid tiff{};
  if (!FindImageEncoder(L"image/tiff", tiff)) return;
  TMemoryStream source(std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
  picasso.EncodeImageStream(source, stream, tiff);
}

}  // namespace orv::pdx
