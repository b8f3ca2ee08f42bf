#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GpPixels.h"
#include "PdxFlate.h"
#include "PdxImageSamples.h"

namespace orv {
class TBitmap;
class TMemoryStream;
class TStream;
}  // namespace orv

// PNG files of the image decoder and the page output: a writer of 8-bit RGB
// or RGBA pictures and a reader that finds the chunks and can split the
// samples into a colour and an alpha plane.
namespace orv::pdx {

class TPNGWriter {
 public:
  // A 24-bit copy of the picture; no alpha, DPI 0.
  explicit TPNGWriter(const TBitmap& bitmap);
  explicit TPNGWriter(const TPDFSampleBitmap& bitmap);

  void SetDPI(int32_t dpi) { dpi_ = dpi; }
  // Stored suits a file that is read back at once.
  void SetEffort(TDeflateEffort effort) { effort_ = effort; }
  // Each mask pixel's blue byte is its alpha (complemented with invert); a
  // mask of another size is scaled onto the picture. nullptr is ignored.
  void SetAlphaMask(const TBitmap* mask, bool invert);
  void SetAlphaMask(const TPDFSampleBitmap* mask, bool invert);
  // Only a profile of RGB data is kept: the file's samples are RGB, and a
  // grey or CMYK profile would make readers convert them wrongly.
  void SetICCProfile(std::string_view profile);
  bool HasICCProfile() const { return !iccProfile_.empty(); }

  void SaveToStream(TStream& stream) const;
  std::string SaveToString() const;
  static void WriteChunk(std::string_view type, std::string_view data, TStream& stream);

 private:
  TGpPixels Pixels() const;
  std::string ResolutionBody() const;
  uint8_t AlphaAt(int64_t x, int64_t y) const;

  int32_t dpi_ = 0;
  TDeflateEffort effort_ = TDeflateEffort::Default;
  TPDFSampleBitmap bitmap_;  // 24-bit blue-green-red
  bool hasAlpha_ = false;
  std::vector<std::vector<uint8_t>> alphaRows_;
  std::string iccProfile_;  // deflated
};

class TPNGReader {
 public:
  // Reads from the stream's position. The flags below are set before.
  void LoadFromStream(TMemoryStream& stream);

  bool ScanOnly = false;          // find the chunks, inflate nothing
  bool ReduceColorTo8Bit = false;  // 16-bit colour keeps its high bytes
  bool ReduceAlphaTo8Bit = false;

  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t BitDepth = 0;
  uint32_t ColorDepth = 0;  // of the colour plane
  uint32_t AlphaDepth = 0;  // of the alpha plane
  uint8_t ColorType = 0;
  uint8_t CompressionMethod = 0;
  uint8_t FilterMethod = 0;
  uint8_t InterlaceMethod = 0;
  int32_t PaletteCount = 0;
  std::string Palette;
  std::string Transparency;
  std::string CompressedData;  // the IDAT data joined
  // Deflated. Passed through, the colour plane is the file's filtered data.
  std::string ColorPlane;
  std::string AlphaPlane;
  bool PassedThrough = false;
  uint32_t DpiX = 96;
  uint32_t DpiY = 96;
  // Stream positions; 0 when absent.
  uint32_t PalettePosition = 0;       // the PLTE data
  uint32_t TransparencyPosition = 0;  // the tRNS chunk's length field
  uint32_t FirstIdatPosition = 0;     // the first IDAT chunk's length field

 private:
  bool ReadHeader(std::string_view body);
  void ReadResolution(std::string_view body);
  void Decode();
};

}  // namespace orv::pdx
