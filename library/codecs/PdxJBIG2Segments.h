/*
 * Declares the segment model: a header, a flags base whose subclasses name bit fields, and one
 * class per segment type whose Read decodes the data at the reader's position. Segments see the
 * stream decoder only through TJBIG2SegmentContext. That context lends the reader, the arithmetic
 * and MMR decoders and the bitmap factory, and it looks up segments, pages and intermediate region
 * bitmaps. Read uses the header's type, data length, page and referred-to segments, so SetHeader
 * must come before it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PdxJBIG2Bitmap.h"

namespace orv::pdx {

class TPageInformationSegment;
class TSegment;

// What a segment reads from and looks up while it decodes: the stream
// decoder, seen from below so that segments need not know it.
class TJBIG2SegmentContext {
 public:
  virtual ~TJBIG2SegmentContext() = default;

  virtual TStreamReader& Reader() = 0;
  virtual TArithmeticDecoder& Arithmetic() = 0;
  virtual TMMRDecoder& MMR() = 0;
  virtual TJBIG2BitmapFactory& Factory() = 0;

  // Callers treat null as no such segment and check the type before casting.
  virtual TSegment* FindSegment(uint32_t number) const = 0;
  virtual TPageInformationSegment* FindPageInformation(uint32_t page) const = 0;
  // Stores an intermediate region's bitmap under the number set on it. FindRegionBitmap looks it
  // up by a referred-to segment number; callers treat null as missing.
  virtual void AddRegionBitmap(TJBIG2Bitmap& bitmap) = 0;
  virtual TJBIG2Bitmap* FindRegionBitmap(uint32_t number) const = 0;
};

// Segment types the decoder knows.
enum class TSegmentType : uint8_t {
  // Immediate types are the intermediate ones plus 2 and lossless ones plus 3, so bit 1 tells
  // immediate from intermediate.
  SymbolDictionary = 0,
  IntermediateTextRegion = 4,
  ImmediateTextRegion = 6,
  ImmediateLosslessTextRegion = 7,
  PatternDictionary = 16,
  IntermediateHalftoneRegion = 20,
  ImmediateHalftoneRegion = 22,
  ImmediateLosslessHalftoneRegion = 23,
  IntermediateGenericRegion = 36,
  ImmediateGenericRegion = 38,
  ImmediateLosslessGenericRegion = 39,
  IntermediateRefinementRegion = 40,
  ImmediateRefinementRegion = 42,
  ImmediateLosslessRefinementRegion = 43,
  PageInformation = 48,
  EndOfPage = 49,
  EndOfStripe = 50,
  EndOfFile = 51,
  Profiles = 52,
  Tables = 53,
  Extension = 62,
};

// Marks a data length left open, to be found by the end marker; page information reuses it for an
// unknown height.
inline constexpr uint32_t kUnknownDataLength = 0xFFFFFFFF;

struct TSegmentHeader {
  uint32_t segmentNumber = 0;
  uint8_t segmentType = 0;
  bool pageAssociationSize = false;
  uint32_t referredToSegmentCount = 0;
  uint32_t retentionFlags = 0;
  // Halftone and refinement regions use only the first of these.
  std::vector<uint32_t> referredToSegments;
  uint32_t pageAssociation = 0;
  uint32_t dataLength = 0;
};

// A flags word and its fields by name; a name not there reads as 0.
class TFlags {
 public:
  virtual ~TFlags() = default;
  virtual void Parse(uint32_t word) = 0;
  int32_t Value(std::string_view name) const;

 protected:
  // A field of bits counted from the least significant end: shift is the field's lowest bit and
  // bits is its width.
  struct TField {
    const char* name;
    int shift;
    int bits;
  };
  void ParseFields(uint32_t word, std::span<const TField> fields);

 private:
  uint32_t word_ = 0;
  // Field names and their values in parse order, found by linear search.
  std::vector<std::pair<std::string, int32_t>> values_;
};

class TPageInformationFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TRegionFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TGenericRegionFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TRefinementRegionFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};

class TSegment {
 public:
  // The context is held by reference and must outlive the segment.
  explicit TSegment(TJBIG2SegmentContext& decoder) : decoder_(decoder) {}
  virtual ~TSegment() = default;
  // Reads and decodes the segment's data from the stream's position.
  virtual void Read() = 0;

  const TSegmentHeader& Header() const { return header_; }
  void SetHeader(TSegmentHeader header) { header_ = std::move(header); }

 protected:
  int8_t ReadSignedByte();
  // Adaptive-template offsets as signed bytes, x then y.
  void ReadAdaptivePixels(std::span<TAdaptivePixel> pixels);
  TJBIG2SegmentContext& decoder_;

 private:
  TSegmentHeader header_;
};

class TPageInformationSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void Read() override;
  // Null until Read creates the page bitmap; Page() throws for such a page.
  TJBIG2Bitmap* PageBitmap() const { return pageBitmap_; }
  // An unknown height is the all-ones height value, which equals the unknown-data-length constant.
  bool HeightUnknown() const { return pageHeight_ == kUnknownDataLength; }
  uint8_t DefaultPixel() const { return static_cast<uint8_t>(flags_.Value("DEFAULT_PIXEL_VALUE")); }

 private:
  uint32_t pageHeight_ = 0, pageWidth_ = 0, yResolution_ = 0, xResolution_ = 0;
  TPageInformationFlags flags_;
  // Its low 15 bits give the stripe size used for an unknown height.
  uint16_t striping_ = 0;
  TJBIG2Bitmap* pageBitmap_ = nullptr;
};

class TRegionSegment : public TSegment {
 public:
  using TSegment::TSegment;
  // The region segment information field.
  void Read() override;

  // The values are stored in 64 bits so sums such as y plus height cannot overflow.
  int64_t RegionWidth() const { return regionWidth_; }
  int64_t RegionHeight() const { return regionHeight_; }
  int64_t X() const { return x_; }
  int64_t Y() const { return y_; }
  TCombinationOperator CombinationOperator() const;

 protected:
  // True for types with bit 1 set, which are the immediate region types.
  bool Immediate() const;
  TPageInformationSegment& Page() const;
  // A page of unknown height grows down to the region's bottom edge.
  void ExtendPage() const;
  // An immediate result goes into the page, growing one of unknown height;
  // an intermediate one is kept by number.
  void Place(TJBIG2Bitmap& bitmap) const;

 private:
  int64_t regionWidth_ = 0, regionHeight_ = 0, x_ = 0, y_ = 0;
  TRegionFlags regionFlags_;
};

class TGenericRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void Read() override;

 private:
  TGenericRegionFlags flags_;
};

class TRefinementRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void Read() override;

 private:
  TRefinementRegionFlags flags_;
};

class TSymbolDictionaryFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TTextRegionFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TTextRegionHuffmanFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class TPatternDictionaryFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};
class THalftoneRegionFlags : public TFlags {
 public:
  void Parse(uint32_t word) override;
};

using TJBIG2BitmapArray = std::vector<TJBIG2Bitmap*>;

// Referred-to symbol dictionaries' exported symbols, in referred-to order.
TJBIG2BitmapArray ReferredSymbols(const TSegment& segment, TJBIG2SegmentContext& decoder);

class TSymbolDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void Read() override;
  const TJBIG2BitmapArray& ExportedSymbols() const { return exported_; }
  // Null when no statistics are held; a non-null pointer stays valid as long as this segment
  // lives.
  const TArithmeticDecoderStats* RetainedGeneric() const { return genericStats_.get(); }
  const TArithmeticDecoderStats* RetainedRefinement() const { return refinementStats_.get(); }

 private:
  void ReadParameters(TGenericRegionParams& generic, TRefinementRegionParams& refinement);
  void ResetContexts(const TGenericRegionParams& generic, const TRefinementRegionParams& refinement);
  void ReadHeightClasses(const TGenericRegionParams& generic, const TRefinementRegionParams& refinement);
  TJBIG2Bitmap& ReadRefinedOrAggregate(int64_t width, int64_t height, const TRefinementRegionParams& refinement);
  void ReadCollectiveBitmap(int64_t height, const std::vector<int64_t>& widths);
  void ReadExports();
  std::optional<int64_t> Decode(const THuffmanTableArray& table, TIntegerProcedure procedure);

  TSymbolDictionaryFlags flags_;
  uint32_t exportedCount_ = 0, newCount_ = 0;
  int codeLength_ = 0;
  TJBIG2BitmapArray input_;
  TJBIG2BitmapArray symbols_;  // input then new
  TJBIG2BitmapArray exported_;
  THuffmanTableArray dh_, dw_, bmSize_, aggInst_;
  std::unique_ptr<THuffmanDecoder> huffman_;
  std::unique_ptr<TArithmeticDecoderStats> genericStats_, refinementStats_;
};

class TTextRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void Read() override;

 private:
  void ReadTables(TTextRegionParams& params) const;
  THuffmanTableArray ReadSymbolIdTable(THuffmanDecoder& huffman, size_t symbolCount) const;

  TTextRegionFlags flags_;
  TTextRegionHuffmanFlags huffmanFlags_;
  std::array<TAdaptivePixel, 2> refinementAt_{};
  uint32_t instanceCount_ = 0;
};

class TPatternDictionarySegment : public TSegment {
 public:
  using TSegment::TSegment;
  void Read() override;
  const TJBIG2BitmapArray& Patterns() const { return patterns_; }

 private:
  TPatternDictionaryFlags flags_;
  // Each is read from a single byte, so a pattern is at most 255 by 255 pixels.
  uint8_t width_ = 0, height_ = 0;
  uint32_t grayMax_ = 0;
  // Each entry points to a factory-owned cell cut from the collective bitmap, valid until the
  // decode ends.
  TJBIG2BitmapArray patterns_;
};

class THalftoneRegionSegment : public TRegionSegment {
 public:
  using TRegionSegment::TRegionSegment;
  void Read() override;

 private:
  // The origin and vectors are in 1/256 pixel. Each step in ng moves by (rx, -ry) and each step in
  // mg moves by (ry, rx).
  struct TGrid {
    uint32_t width = 0, height = 0;
    int32_t x = 0, y = 0;
    uint16_t rx = 0, ry = 0;
    // Computed in 64 bits: mg below 2^32 times ry below 2^16 stays under 2^48, so no product
    // overflows.
    int64_t CellX(int64_t mg, int64_t ng) const { return x + mg * ry + ng * rx; }
    int64_t CellY(int64_t mg, int64_t ng) const { return y + mg * rx - ng * ry; }
  };
  // A factory-owned bitmap with one pixel per cell, set where the cell's pattern would miss the
  // region.
  TJBIG2Bitmap* SkipBitmap(const TGrid& grid, int64_t patternWidth, int64_t patternHeight);
  // One gray value per cell in row-major order, each below 2^bitsPerPixel.
  std::vector<uint32_t> ReadGrayValues(const TGrid& grid, int bitsPerPixel, const TJBIG2Bitmap* skip);

  THalftoneRegionFlags flags_;
};

// Segments whose data is of no use here: the stream steps over it by its
// data length.
class TEndOfStripeSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void Read() override {}
};
class TExtensionSegment : public TSegment {
 public:
  using TSegment::TSegment;
  void Read() override {}
};

}  // namespace orv::pdx
