#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A JBIG2 encoder for the tests only: it writes what the decoder must read
// (arithmetic-coded generic and refinement regions, MMR regions, integers)
// so that peers and our decoder can be held against a known bitmap.
namespace orvtest::jbig2 {

struct TBitmap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // one byte per pixel, 1 black

  TBitmap() = default;
  TBitmap(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  uint8_t At(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<size_t>(y * width + x)] : 0;
  }
  void Set(int64_t x, int64_t y, uint8_t v) { pixels[static_cast<size_t>(y * width + x)] = v; }
};

using TOffsets = std::vector<std::pair<int, int>>;  // adaptive pixels (x, y)

// The MQ coder: decisions in, bytes out, ended by the 0xFF 0xAC marker.
class TArithmeticEncoder {
 public:
  TArithmeticEncoder();
  void Encode(std::vector<uint8_t>& contexts, uint32_t context, int bit);
  // Integer coding of one procedure's table; nullopt codes OOB.
  void EncodeInteger(std::vector<uint8_t>& contexts, std::optional<int64_t> value);
  std::string Finish();

 private:
  void RenormE();
  void ByteOut();
  uint32_t a_ = 0x8000, c_ = 0;
  int ct_ = 12;
  std::vector<uint8_t> out_{0};  // a dummy byte before the first
};

inline constexpr size_t kGenericContexts = size_t{1} << 16;
inline constexpr size_t kRefinementContexts = size_t{1} << 13;
// Coding into a running coder: symbols of a dictionary and planes of a
// gray-scale image share one coder and one context table. Pixels set in
// skip are not coded (the bitmap must hold 0 there).
void EncodeGenericInto(TArithmeticEncoder& encoder, std::vector<uint8_t>& contexts, const TBitmap& bitmap,
                       int templateNumber, const TOffsets& at, bool typicalPrediction,
                       const TBitmap* skip = nullptr);
// The reference is read shifted by (dx, dy).
void EncodeRefinementInto(TArithmeticEncoder& encoder, std::vector<uint8_t>& contexts, const TBitmap& bitmap,
                          const TBitmap& reference, int templateNumber, const TOffsets& at, bool typicalPrediction,
                          int32_t dx, int32_t dy);
std::string EncodeGenericRegion(const TBitmap& bitmap, int templateNumber, const TOffsets& at, bool typicalPrediction);
std::string EncodeRefinementRegion(const TBitmap& bitmap, const TBitmap& reference, int templateNumber,
                                   const TOffsets& at, bool typicalPrediction);
// T.6 data of the bitmap, as libtiff's Group 4 coder writes it.
std::string EncodeMMR(const TBitmap& bitmap);

// Segments of an embedded stream (no file header), numbered from 0.
class TSegmentWriter {
 public:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  void PageInformation(uint32_t width, uint32_t height, uint8_t defaultPixel, uint16_t striping = 0);
  // Region types: 36/38 generic, 40/42 refinement (flags bit 0: MMR for generic regions). `flags` is the region's own
  // flags byte and `extra` what follows it (adaptive pixels) before `data`.
  void Region(uint8_t type, const TBitmap& region, int32_t x, int32_t y, uint8_t combination, uint8_t flags,
              const std::string& extra, const std::string& data, std::vector<uint32_t> referred = {},
              bool unknownLength = false);
  // A region header claiming any size, with the data given.
  void RegionOfSize(uint8_t type, uint32_t width, uint32_t height, int32_t x, int32_t y, uint8_t combination,
                    uint8_t flags, const std::string& extra, const std::string& data,
                    std::vector<uint32_t> referred = {}, bool unknownLength = false);
  void Segment(uint8_t type, const std::string& data, std::vector<uint32_t> referred = {}, uint32_t length = 0);
  void EndOfPage() { Segment(49, ""); }
  uint32_t NextNumber() const { return number_; }
  const std::string& Data() const { return data_; }

 private:
  std::string data_;
  uint32_t number_ = 0;
};

std::string BigEndian32(uint32_t value);
std::string AdaptiveBytes(const TOffsets& at);

}  // namespace orvtest::jbig2
