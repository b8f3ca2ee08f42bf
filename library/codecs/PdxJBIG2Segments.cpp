/*
 * Parses flag words into named bit fields, and reads page information, region information, generic
 * region and refinement region segments from the shared stream reader. Each region segment first
 * reads its information field, then its own flags and adaptive pixels. It then resets and starts
 * the arithmetic decoder, creates a region-sized bitmap from the factory and decodes into it.
 * Place then either combines the result into the page bitmap, growing a page of unknown height, or
 * hands it to the context under the segment number for later reference.
 */
#include "PdxJBIG2Segments.h"

#include <algorithm>
#include <limits>


namespace orv::pdx {
namespace {

// The low 15 bits of the striping field are the stripe size, which becomes the first height of a
// page whose height is unknown.
constexpr uint32_t kStripeSizeMask = 0x7FFF;
// Types 6, 7, 22, 23, 38, 39, 42 and 43 have this bit set; their intermediate forms 4, 20, 36 and
// 40 do not.
constexpr uint8_t kImmediateBit = 2;  // immediate region types have bit 1 set
constexpr uint8_t kArithmeticEnd[2] = {0xFF, 0xAC};
constexpr uint8_t kMMREnd[2] = {0x00, 0x00};
// The row count after the end marker belongs to the region's data.
constexpr int64_t kRowCountBytes = 4;

// Where the data of a region of unknown length ends: after its end marker
// and the row count that follows it.
int64_t FindUnknownLengthEnd(TStreamReader& reader, const uint8_t (&marker)[2]) {
  const int64_t start = reader.Position();
  int64_t end = reader.Size();
  // If no marker is found, the end stays at the end of the data.
  for (int64_t i = start; i < reader.Size(); ++i) {
    if (reader.ReadByte() != marker[0]) continue;
    if (++i >= reader.Size()) break;
    if (reader.ReadByte() == marker[1]) {
      // Here i is the marker's second byte, so a marker at 110 and 111 gives end 111 + 1 + 4 =
      // 116.
      end = i + 1 + kRowCountBytes;
      break;
    }
  }
  // The scan only looks ahead; decoding starts again from the original position.
  reader.SetPosition(start);
  return end;
}

}  // namespace

int32_t TFlags::Value(std::string_view name) const {
  for (const auto& [field, value] : values_)
    if (field == name) return value;
  return 0;
}

void TFlags::ParseFields(uint32_t word, std::span<const TField> fields) {
  word_ = word;
  // Values from an earlier word are dropped, so a flags object holds only its last parse.
  values_.clear();
  for (const TField& field : fields)
    values_.emplace_back(field.name, static_cast<int32_t>(word >> field.shift & ((1u << field.bits) - 1)));
}

void TPageInformationFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"DEFAULT_PIXEL_VALUE", 2, 1}, {"DEFAULT_COMBINATION_OPERATOR", 3, 2}};
  ParseFields(word, kFields);
}

void TRegionFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"EXTERNAL_COMBINATION_OPERATOR", 0, 3}};
  ParseFields(word, kFields);
}

void TGenericRegionFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"MMR", 0, 1}, {"GB_TEMPLATE", 1, 2}, {"TPGDON", 3, 1}};
  ParseFields(word, kFields);
}

void TRefinementRegionFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"GR_TEMPLATE", 0, 1}, {"TPGDON", 1, 1}};
  ParseFields(word, kFields);
}

// The byte is reinterpreted as two's complement, so offsets run from -128 to 127.
int8_t TSegment::ReadSignedByte() { return static_cast<int8_t>(decoder_.Reader().ReadByte()); }

void TSegment::ReadAdaptivePixels(std::span<TAdaptivePixel> pixels) {
  for (TAdaptivePixel& pixel : pixels) {
    pixel.x = ReadSignedByte();
    pixel.y = ReadSignedByte();
  }
}

void TPageInformationSegment::Read() {
  TStreamReader& reader = decoder_.Reader();
  pageWidth_ = reader.ReadUInt32();
  pageHeight_ = reader.ReadUInt32();
  xResolution_ = reader.ReadUInt32();
  yResolution_ = reader.ReadUInt32();
  flags_.Parse(reader.ReadByte());
  striping_ = reader.ReadUInt16();
  // With an unknown height, the page starts at the stripe size and grows with each region through
  // ExtendPage.
  const int64_t height = HeightUnknown() ? (striping_ & kStripeSizeMask) : pageHeight_;
  pageBitmap_ = &decoder_.Factory().Create(pageWidth_, height);
  pageBitmap_->Clear(DefaultPixel());
}

void TRegionSegment::Read() {
  TStreamReader& reader = decoder_.Reader();
  regionWidth_ = reader.ReadUInt32();
  regionHeight_ = reader.ReadUInt32();
  // Positions are stored unsigned and cast, so values with the top bit set become negative
  // offsets.
  x_ = static_cast<int32_t>(reader.ReadUInt32());
  y_ = static_cast<int32_t>(reader.ReadUInt32());
  regionFlags_.Parse(reader.ReadByte());
}

TCombinationOperator TRegionSegment::CombinationOperator() const {
  return static_cast<TCombinationOperator>(regionFlags_.Value("EXTERNAL_COMBINATION_OPERATOR"));
}

bool TRegionSegment::Immediate() const { return (Header().segmentType & kImmediateBit) != 0; }

TPageInformationSegment& TRegionSegment::Page() const {
  TPageInformationSegment* page = decoder_.FindPageInformation(Header().pageAssociation);
  if (!page || !page->PageBitmap()) throw EDecodeError("region without a page");
  return *page;
}

void TRegionSegment::ExtendPage() const {
  TPageInformationSegment& page = Page();
  if (!page.HeightUnknown()) return;
  // The sum is taken in 64 bits so a large y plus height is caught below instead of wrapping. For
  // example, y 100 and height 50 pass 150 to ExtendHeight.
  const int64_t bottom = y_ + regionHeight_;
  if (bottom > std::numeric_limits<int32_t>::max()) throw EDecodeLimit("page too tall");
  page.PageBitmap()->ExtendHeight(static_cast<int32_t>(bottom), page.DefaultPixel());
}

void TRegionSegment::Place(TJBIG2Bitmap& bitmap) const {
  // Intermediate results are numbered with this segment so that a later segment can find them by
  // its referred-to number.
  if (!Immediate()) {
    bitmap.SetNumber(Header().segmentNumber);
    decoder_.AddRegionBitmap(bitmap);
    return;
  }
  // The page grows before the combine, so the region's rows exist in it.
  ExtendPage();
  Page().PageBitmap()->Combine(bitmap, x_, y_, CombinationOperator());
}

void TGenericRegionSegment::Read() {
  TRegionSegment::Read();
  TStreamReader& reader = decoder_.Reader();
  flags_.Parse(reader.ReadByte());
  TGenericRegionParams params;
  params.mmr = flags_.Value("MMR") != 0;
  params.templateNumber = flags_.Value("GB_TEMPLATE");
  params.typicalPrediction = flags_.Value("TPGDON") != 0;
  if (!params.mmr) {
    // Only arithmetic coding has adaptive pixels: four for template 0 and one for the others.
    ReadAdaptivePixels(std::span(params.at).first(params.templateNumber == 0 ? 4 : 1));
  }
  const bool unknownLength = Header().dataLength == kUnknownDataLength;
  // The end is found before decoding, because the scan moves the reader and then restores it.
  const int64_t end = unknownLength ? FindUnknownLengthEnd(reader, params.mmr ? kMMREnd : kArithmeticEnd) : 0;
  if (!params.mmr) {
    decoder_.Arithmetic().ResetGenericStats(params.templateNumber, nullptr);
    decoder_.Arithmetic().Start();
  }
  TJBIG2Bitmap& bitmap = decoder_.Factory().Create(RegionWidth(), RegionHeight());
  bitmap.ReadGenericRegion(params, decoder_.Arithmetic(), decoder_.MMR());
  // Whatever the decoder consumed, the reader resumes right after the row count.
  if (unknownLength) reader.SetPosition(end);
  Place(bitmap);
}

void TRefinementRegionSegment::Read() {
  TRegionSegment::Read();
  flags_.Parse(decoder_.Reader().ReadByte());
  TRefinementRegionParams params;
  params.templateNumber = flags_.Value("GR_TEMPLATE");
  params.typicalPrediction = flags_.Value("TPGDON") != 0;
  // Only template 0 has adaptive pixels, and both are read here.
  if (params.templateNumber == 0) ReadAdaptivePixels(params.at);
  const std::vector<uint32_t>& referred = Header().referredToSegments;
  // Growing the page before a reference is cut from it keeps the region's rows inside the page.
  if (referred.empty() || Immediate()) ExtendPage();
  // Refining several segments at once is not defined; the stream steps over
  // the data by its length.
  if (referred.size() > 1) return;
  const TJBIG2Bitmap* reference = nullptr;
  if (referred.empty()) {
    // With nothing referred to, the reference is the page area under the region.
    reference = &Page().PageBitmap()->Extract(X(), Y(), RegionHeight(), RegionWidth());
  } else {
    reference = decoder_.FindRegionBitmap(referred.front());
    if (!reference) throw EDecodeError("referred-to segment missing");
  }
  // Refinement uses its own statistics, which are reset for each region.
  decoder_.Arithmetic().ResetRefinementStats(params.templateNumber, nullptr);
  decoder_.Arithmetic().Start();
  TJBIG2Bitmap& bitmap = decoder_.Factory().Create(RegionWidth(), RegionHeight());
  bitmap.ReadRefinementRegion(params, *reference, decoder_.Arithmetic());
  Place(bitmap);
}

}  // namespace orv::pdx
