/*
 * Declares the stream decoder as the TJBIG2SegmentContext that segments use to reach the shared
 * reader, both coders, the bitmap factory and earlier segments. SetGlobalData must come before
 * Decode for globals to be read, and its view is stored as given, so that buffer must stay alive
 * until Decode has run.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "PdxJBIG2Bitmap.h"
#include "PdxJBIG2Segments.h"

namespace orv::pdx {

// Reads the segments of one decode (globals first, then the page data) and
// owns them, their decoders and, through the factory, every bitmap.
class TJBIG2StreamDecoder : public TJBIG2SegmentContext {
 public:
  explicit TJBIG2StreamDecoder(uint64_t pixelCap) : pixelCap_(pixelCap) {}

  void SetGlobalData(std::string_view globals) { globalData_ = globals; }
  void Decode(std::string_view data);
  int32_t NumberOfPages() const;

  // These dereference without a check and are usable only after Decode has started the readers.
  TStreamReader& Reader() override { return *reader_; }
  TArithmeticDecoder& Arithmetic() override { return *arithmetic_; }
  TMMRDecoder& MMR() override { return *mmr_; }
  TJBIG2BitmapFactory& Factory() override { return factory_; }

  TSegment* FindSegment(uint32_t number) const override;
  TPageInformationSegment* FindPageInformation(uint32_t page) const override;
  // Keeps a plain pointer, so the bitmap must outlive its use here; each Decode empties the list.
  void AddRegionBitmap(TJBIG2Bitmap& bitmap) override { intermediateBitmaps_.push_back(&bitmap); }
  TJBIG2Bitmap* FindRegionBitmap(uint32_t number) const override;
  // The page bitmap of page 1, or none.
  TJBIG2Bitmap* PageBitmap() const;

 private:
  void StartReaders(std::string_view data);
  void ReadSegments();
  TSegmentHeader ReadSegmentHeader();
  std::unique_ptr<TSegment> MakeSegment(const TSegmentHeader& header);
  void ReadSegmentData(TSegment& segment, int64_t dataStart);

  std::unique_ptr<TStreamReader> reader_;
  std::unique_ptr<TArithmeticDecoder> arithmetic_;
  std::unique_ptr<TMMRDecoder> mmr_;
  bool pagesKnown_ = false;
  bool randomAccess_ = false;
  // Stays -1 unless a file header gives a page count.
  int32_t numberOfPages_ = -1;
  std::vector<std::unique_ptr<TSegment>> segments_;
  std::vector<TJBIG2Bitmap*> intermediateBitmaps_;
  std::string_view globalData_;
  uint64_t pixelCap_;
  TJBIG2BitmapFactory factory_;
};

}  // namespace orv::pdx
