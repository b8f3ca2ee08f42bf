/*
 * Decodes a JBIG2 stream into a list of segments that later lookups can search. Decode resets the
 * per-decode state and sets the bitmap factory's budget. It then either parses the file header's
 * flags and optional page count, or, for the embedded form, reads the global data's segments
 * before the page data's. ReadSegments pairs ReadSegmentHeader with MakeSegment and reads each
 * segment's data either right after its header (sequential mode) or after all headers
 * (random-access mode). StartReaders rebuilds the reader and both coders over each new buffer, and
 * segments from the globals stay in segments_ so page segments can find them by number.
 */
#include "PdxJBIG2Stream.h"

#include <algorithm>
#include <cstring>

#include "Limits.h"

namespace orv::pdx {
namespace {

constexpr uint8_t kFileHeaderId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
// Bits of the file header's flags byte: a clear sequential bit means random access, and a clear
// pages-unknown bit means a four-byte page count follows.
constexpr uint8_t kSequentialFlag = 1;
constexpr uint8_t kPagesUnknownFlag = 2;
// In a segment header's flags byte, the low six bits give the type and the 0x40 bit selects a
// four-byte page association instead of one byte.
constexpr uint8_t kTypeMask = 0x3F;
constexpr uint8_t kPageAssociationSizeFlag = 0x40;
// The top three bits of the byte after the flags give the referred-to count; the value 7 means the
// count fills the low 29 bits of a four-byte word starting at that byte, and otherwise the low
// five bits are retention flags.
constexpr int kReferredCountShift = 5;
constexpr uint32_t kLongReferredCount = 7;
constexpr uint32_t kLongCountMask = 0x1FFFFFFF;
constexpr uint32_t kRetentionMask = 0x1F;

// True only when data starts with all eight id bytes; shorter or different input is taken as the
// embedded form.
bool HasFileHeader(std::string_view data) {
  return data.size() >= sizeof kFileHeaderId && std::memcmp(data.data(), kFileHeaderId, sizeof kFileHeaderId) == 0;
}

}  // namespace

void TJBIG2StreamDecoder::StartReaders(std::string_view data) {
  // The coders hold the reader: they go first.
  arithmetic_.reset();
  mmr_.reset();
  // References obtained from Reader(), Arithmetic() or MMR() before this call refer to destroyed
  // objects afterwards.
  reader_ = std::make_unique<TStreamReader>(data);
  arithmetic_ = std::make_unique<TArithmeticDecoder>(*reader_);
  mmr_ = std::make_unique<TMMRDecoder>(*reader_);
}

void TJBIG2StreamDecoder::Decode(std::string_view data) {
  pagesKnown_ = false;
  randomAccess_ = false;
  numberOfPages_ = -1;
  segments_.clear();
  intermediateBitmaps_.clear();
  // A small input cannot stand for a huge page.
  factory_.SetBudget(std::min(pixelCap_, limits::Jbig2PixelBudget(data.size() + globalData_.size())));
  if (HasFileHeader(data)) {
    StartReaders(data);
    // Seek is relative, so from the fresh reader's start this lands on the flags byte right after
    // the id.
    reader_->Seek(sizeof kFileHeaderId);
    const uint8_t flags = reader_->ReadByte();
    randomAccess_ = (flags & kSequentialFlag) == 0;
    pagesKnown_ = (flags & kPagesUnknownFlag) == 0;
    // Otherwise numberOfPages_ stays -1 and NumberOfPages counts page information segments
    // instead.
    if (pagesKnown_) numberOfPages_ = static_cast<int32_t>(reader_->ReadUInt32());
  } else {
    // The embedded form: one page, sequential, the globals' segments first.
    pagesKnown_ = true;
    numberOfPages_ = 1;
    // The globals get their own reader pass, and their segments stay in segments_ so the page's
    // segments can refer to them by number.
    if (!globalData_.empty()) {
      StartReaders(globalData_);
      ReadSegments();
    }
    StartReaders(data);
  }
  // In the file form this continues right after the header; in the embedded form it reads the page
  // data from its start.
  ReadSegments();
}

// Without a count in the file header, the pages the segments read so far
// hold: a decode that failed part way still knows its first page.
int32_t TJBIG2StreamDecoder::NumberOfPages() const {
  if (pagesKnown_) return numberOfPages_;
  // Counts every page information segment read so far, those from the globals included.
  return static_cast<int32_t>(std::count_if(segments_.begin(), segments_.end(), [](const auto& s) {
    return s->Header().segmentType == static_cast<uint8_t>(TSegmentType::PageInformation);
  }));
}

void TJBIG2StreamDecoder::ReadSegments() {
  std::vector<TSegment*> unread;
  while (!reader_->AtEnd()) {
    TSegmentHeader header = ReadSegmentHeader();
    // Stopping here still lets the random-access loop below read the data parts collected so far.
    if (header.segmentType == static_cast<uint8_t>(TSegmentType::EndOfFile)) break;
    std::unique_ptr<TSegment> segment = MakeSegment(header);
    if (!segment) {  // end of page: no object, its data (if any) passed over
      // Only sequential mode skips here, since in random-access mode the reader is still among the
      // headers.
      if (!randomAccess_ && header.dataLength != kUnknownDataLength) reader_->Seek(header.dataLength);
      continue;
    }
    segment->SetHeader(std::move(header));
    segments_.push_back(std::move(segment));
    // These raw pointers stay valid as segments_ grows, because the vector moves only the
    // unique_ptrs, not the segments.
    if (randomAccess_)
      unread.push_back(segments_.back().get());
    else
      ReadSegmentData(*segments_.back(), reader_->Position());
  }
  // Random access: the data parts follow all headers, in the same order.
  for (TSegment* segment : unread) ReadSegmentData(*segment, reader_->Position());
}

void TJBIG2StreamDecoder::ReadSegmentData(TSegment& segment, int64_t dataStart) {
  reader_->SetPosition(dataStart);
  // With kUnknownDataLength the reader is left where Read stops, so the next header is found only
  // if the segment consumed exactly its own data.
  segment.Read();
  // A known length says where the next header starts, whatever the
  // segment's reader took.
  if (segment.Header().dataLength != kUnknownDataLength)
    reader_->SetPosition(dataStart + segment.Header().dataLength);
}

TSegmentHeader TJBIG2StreamDecoder::ReadSegmentHeader() {
  TSegmentHeader header;
  header.segmentNumber = reader_->ReadUInt32();
  const uint8_t flags = reader_->ReadByte();
  header.segmentType = flags & kTypeMask;
  header.pageAssociationSize = (flags & kPageAssociationSizeFlag) != 0;
  const uint8_t countByte = reader_->ReadByte();
  // Example: a count byte of 0x61 gives three referred-to segments and retention flags 1.
  header.referredToSegmentCount = countByte >> kReferredCountShift;
  int64_t retentionBytes = 0;
  if (header.referredToSegmentCount == kLongReferredCount) {
    // Backing up over the count byte makes the long count the whole word it starts, with its top
    // three bits masked off.
    reader_->Seek(-1);
    header.referredToSegmentCount = reader_->ReadUInt32() & kLongCountMask;
    // One retention bit per referred-to segment plus one, rounded up to bytes: 9 referred-to
    // segments give (9 + 8) / 8 = 2 bytes, which are skipped below rather than stored.
    retentionBytes = (static_cast<int64_t>(header.referredToSegmentCount) + 8) / 8;
  } else {
    header.retentionFlags = countByte & kRetentionMask;
  }
  // Referred-to numbers are as wide as this segment's own number needs: segment 256 uses one byte,
  // 300 uses two, 70000 uses four.
  const int numberSize = header.segmentNumber <= 256 ? 1 : header.segmentNumber <= 65536 ? 2 : 4;
  // Counts to 2^29 from one word: never more than the data left can hold.
  const int64_t left = reader_->Size() - reader_->Position();
  // The check comes before the reserve below, so a count near 2^29 on short data throws instead of
  // allocating.
  if (retentionBytes + static_cast<int64_t>(header.referredToSegmentCount) * numberSize > left)
    throw EDecodeLimit("segment header past the data");
  reader_->Seek(retentionBytes);
  header.referredToSegments.reserve(header.referredToSegmentCount);
  for (uint32_t i = 0; i < header.referredToSegmentCount; ++i)
    header.referredToSegments.push_back(numberSize == 1   ? reader_->ReadByte()
                                        : numberSize == 2 ? reader_->ReadUInt16()
                                                          : reader_->ReadUInt32());
  header.pageAssociation = header.pageAssociationSize ? reader_->ReadUInt32() : reader_->ReadByte();
  // An end-of-file header has no length word; ReadSegments stops at it before any length is used.
  if (header.segmentType != static_cast<uint8_t>(TSegmentType::EndOfFile)) header.dataLength = reader_->ReadUInt32();
  return header;
}

std::unique_ptr<TSegment> TJBIG2StreamDecoder::MakeSegment(const TSegmentHeader& header) {
  // Each segment gets this decoder as its context; end of page yields null, which ReadSegments
  // stores nothing for, and any type not listed throws.
  switch (static_cast<TSegmentType>(header.segmentType)) {
    case TSegmentType::SymbolDictionary:
      return std::make_unique<TSymbolDictionarySegment>(*this);
    case TSegmentType::IntermediateTextRegion:
    case TSegmentType::ImmediateTextRegion:
    case TSegmentType::ImmediateLosslessTextRegion:
      return std::make_unique<TTextRegionSegment>(*this);
    case TSegmentType::PatternDictionary:
      return std::make_unique<TPatternDictionarySegment>(*this);
    case TSegmentType::IntermediateHalftoneRegion:
    case TSegmentType::ImmediateHalftoneRegion:
    case TSegmentType::ImmediateLosslessHalftoneRegion:
      return std::make_unique<THalftoneRegionSegment>(*this);
    case TSegmentType::IntermediateGenericRegion:
    case TSegmentType::ImmediateGenericRegion:
    case TSegmentType::ImmediateLosslessGenericRegion:
      return std::make_unique<TGenericRegionSegment>(*this);
    case TSegmentType::IntermediateRefinementRegion:
    case TSegmentType::ImmediateRefinementRegion:
    case TSegmentType::ImmediateLosslessRefinementRegion:
      return std::make_unique<TRefinementRegionSegment>(*this);
    case TSegmentType::PageInformation:
      return std::make_unique<TPageInformationSegment>(*this);
    case TSegmentType::EndOfPage:
      return nullptr;
    case TSegmentType::EndOfStripe:
      return std::make_unique<TEndOfStripeSegment>(*this);
    case TSegmentType::Extension:
      return std::make_unique<TExtensionSegment>(*this);
    default:
      throw EDecodeError("unsupported segment type " + std::to_string(header.segmentType));
  }
}

TSegment* TJBIG2StreamDecoder::FindSegment(uint32_t number) const {
  // With duplicate numbers the earliest segment wins, so a global segment shadows a later page
  // segment of the same number.
  for (const auto& segment : segments_)
    if (segment->Header().segmentNumber == number) return segment.get();
  return nullptr;
}

TPageInformationSegment* TJBIG2StreamDecoder::FindPageInformation(uint32_t page) const {
  for (const auto& segment : segments_)
    if (segment->Header().segmentType == static_cast<uint8_t>(TSegmentType::PageInformation) &&
        segment->Header().pageAssociation == page)
      return static_cast<TPageInformationSegment*>(segment.get());
  return nullptr;
}

TJBIG2Bitmap* TJBIG2StreamDecoder::FindRegionBitmap(uint32_t number) const {
  // Searches only bitmaps registered through AddRegionBitmap since the last Decode, returning the
  // first with that number.
  for (TJBIG2Bitmap* bitmap : intermediateBitmaps_)
    if (bitmap->Number() == number) return bitmap;
  return nullptr;
}

TJBIG2Bitmap* TJBIG2StreamDecoder::PageBitmap() const {
  // Null until a page information segment associated with page 1 has been read.
  TPageInformationSegment* page = FindPageInformation(1);
  return page ? page->PageBitmap() : nullptr;
}

}  // namespace orv::pdx
