#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PdxPicasso.h"

namespace orv {
class TBitmap;
class TStream;
}  // namespace orv

namespace orv::pdx {

enum class TTIFFCompression : uint8_t { None = 0, Group4 = 1, LZW = 3, Group3OneD = 4, Group3TwoD = 5 };

// One directory entry: every value this maker writes fits the entry itself.
struct TTIFFEntry {
  uint16_t Tag = 0;
  uint16_t FieldType = 0;
  uint32_t Count = 1;
  uint32_t Value = 0;
};

// One strip of fax or LZW data wrapped in a minimal little-endian TIFF, so
// that a TIFF reader can decode what the fax decoder could not.
class TPDFTIFFMaker {
 public:
  // Writes the file from the start of the stream.
  void SaveToStream(TStream& stream);

  std::string Strip;
  uint32_t Width = 0;
  uint32_t Rows = 0;
  TTIFFCompression Compression = TTIFFCompression::None;
  bool Photometric = false;  // set: 0 bits are black
  int32_t XResolution = 96;
  int32_t YResolution = 96;
  bool ByteAligned = false;

 private:
  std::vector<TTIFFEntry> Entries(uint32_t rationalOffset) const;
};

// The bitmap as a TIFF file through the canvas's TIFF encoder, its
// resolution DPI when above 0. Writes nothing when there is no encoder.
void SaveBitmapAsTIFF(const TBitmap& bitmap, TStream& stream, const TGDIPlusSettings& settings, double dpi);

}  // namespace orv::pdx
