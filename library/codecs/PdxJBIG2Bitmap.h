#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <span>

#include "PdxJBIG2Arithmetic.h"
#include "PdxJBIG2Huffman.h"
#include "PdxJBIG2MMR.h"

namespace orv::pdx {

class TJBIG2BitmapFactory;

// Combination operators of regions and pages.
enum class TCombinationOperator : uint8_t { Or = 0, And = 1, Xor = 2, Xnor = 3, Replace = 4 };

// Adaptive-template pixel offsets (x, y) relative to the pixel decoded.
struct TAdaptivePixel {
  int32_t x = 0, y = 0;
};

struct TGenericRegionParams {
  bool mmr = false;
  int templateNumber = 0;
  int64_t mmrDataLength = 0;  // bytes the MMR data takes; below 0: up to its end-of-block
  std::array<TAdaptivePixel, 4> at{};
  const class TJBIG2Bitmap* skip = nullptr;
  bool typicalPrediction = false;
};

struct TRefinementRegionParams {
  int templateNumber = 0;
  bool typicalPrediction = false;
  std::array<TAdaptivePixel, 2> at{};
  int32_t dy = 0, dx = 0;
};

class TJBIG2Bitmap;

// Which corner of an instance sits at its reference point.
enum class TReferenceCorner : uint8_t { BottomLeft = 0, TopLeft = 1, BottomRight = 2, TopRight = 3 };

// The Huffman tables of a text region; unused ones stay empty.
struct TTextRegionTables {
  THuffmanTableArray fs, ds, dt, rdw, rdh, rdx, rdy, rsize;
};

struct TTextRegionParams {
  bool huffman = false;
  bool refine = false;
  TRefinementRegionParams refinement;  // template and adaptive pixels
  TTextRegionTables tables;
  int32_t dsOffset = 0;
  TReferenceCorner corner = TReferenceCorner::TopLeft;
  bool transposed = false;
  TCombinationOperator op = TCombinationOperator::Or;
  uint8_t defaultPixel = 0;
  std::span<TJBIG2Bitmap* const> symbols;
  int codeLength = 0;
  const THuffmanTableArray* symbolIdTable = nullptr;  // none: IDs are raw bits in Huffman mode
  int logStrips = 0;
  int64_t instances = 0;
};

// A bitmap of one byte per pixel (0 white, 1 black). Only the factory makes
// them; they live until the decode that made them ends.
class TJBIG2Bitmap {
 public:
  TJBIG2Bitmap(int32_t width, int32_t height, TJBIG2BitmapFactory& factory);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t Number() const { return number_; }
  void SetNumber(uint32_t number) { number_ = number; }

  // Pixels outside the bitmap read as 0 and are not written.
  uint8_t GetPixel(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? pixels_[static_cast<size_t>(y * width_ + x)] : 0;
  }
  void SetPixel(int64_t x, int64_t y, uint8_t value) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[static_cast<size_t>(y * width_ + x)] = value;
  }
  void Clear(uint8_t value);
  void CopyRow(int32_t to, int32_t from);
  void Combine(const TJBIG2Bitmap& other, int64_t x, int64_t y, TCombinationOperator op);
  TJBIG2Bitmap& Extract(int64_t x, int64_t y, int64_t height, int64_t width) const;
  void ExtendHeight(int32_t newHeight, uint8_t value);
  const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

  // Decode into this bitmap, which has the region's size.
  void ReadGenericRegion(const TGenericRegionParams& params, TArithmeticDecoder& arithmetic, TMMRDecoder& mmr);
  void ReadRefinementRegion(const TRefinementRegionParams& params, const TJBIG2Bitmap& reference,
                            TArithmeticDecoder& arithmetic);
  void ReadTextRegion(const TTextRegionParams& params, TArithmeticDecoder& arithmetic, THuffmanDecoder& huffman);
  TJBIG2BitmapFactory& Factory() const { return factory_; }

 private:
  void ReadGenericArithmetic(const TGenericRegionParams& params, TArithmeticDecoder& arithmetic);
  void ReadGenericMMR(const TGenericRegionParams& params, TMMRDecoder& mmr);

  int32_t width_;
  int32_t height_;
  uint32_t number_ = 0;
  std::vector<uint8_t> pixels_;
  TJBIG2BitmapFactory& factory_;
};

// The refinement of `reference` to width x height. With a Huffman decoder its
// arithmetic data follows the size code (`rsize`) and a byte alignment and
// takes that many bytes; Huffman decoding resumes after them.
TJBIG2Bitmap& ReadRefinedSymbol(const TJBIG2Bitmap& reference, int64_t width, int64_t height,
                                const TRefinementRegionParams& params, TArithmeticDecoder& arithmetic,
                                THuffmanDecoder* huffman, const THuffmanTableArray& rsize);

// Makes and keeps every bitmap of one decode, within the pixel budget.
class TJBIG2BitmapFactory {
 public:
  // The pixels all bitmaps may hold together.
  void SetBudget(uint64_t pixels) { budget_ = pixels; }
  // Sizes straight from the data: negative or past the budget raise EDecodeLimit.
  TJBIG2Bitmap& Create(int64_t width, int64_t height);
  void Charge(int64_t width, int64_t height);
  // Placing pixels (symbol instances, halftone cells) costs work, at least
  // one a placement, within a budget that follows the pixel budget.
  void ChargeWork(int64_t pixels);
  // A symbol instance or a height class: its pixels, but never less than
  // the integers decoded for it cost.
  void ChargePlacement(int64_t pixels);

 private:
  uint64_t work_ = 0;
  std::vector<std::unique_ptr<TJBIG2Bitmap>> bitmaps_;
  uint64_t pixels_ = 0;
  uint64_t budget_ = 0;
};

}  // namespace orv::pdx
