/*
 * Decodes pattern dictionaries and halftone regions. A pattern dictionary decodes one generic
 * bitmap that holds all its patterns side by side and cuts it into equal cells. A halftone region
 * takes the patterns of its first referred-to dictionary and decodes one gray value per grid cell
 * as bit planes. It then combines the chosen pattern into a region bitmap at each cell's position,
 * and Place sends that bitmap to the page or keeps it by number. The arithmetic decoder is reset
 * and started before any bitmap is decoded, and the factory charges each bitmap and placement
 * against the decode's budget.
 */
#include "Limits.h"
#include "PdxJBIG2Segments.h"

namespace orv::pdx {
namespace {

// The flags, width and height bytes and the four-byte GRAYMAX, which the MMR data length is
// reduced by.
constexpr int64_t kPatternHeaderBytes = 7;
constexpr int kGridShift = 8;  // grid positions are in 1/256 pixel
constexpr int kMaxCombinationOperator = static_cast<int>(TCombinationOperator::Replace);

// The fixed adaptive pixels of pattern and gray-scale bitmaps.
void SetFixedAdaptive(TGenericRegionParams& params, int32_t firstX) {
  // The first pixel's offset comes from the caller: minus the pattern width for a pattern
  // dictionary, or 3 or 2 for gray-scale planes, whose y is set to -1 afterwards.
  params.at = {TAdaptivePixel{firstX, 0}, TAdaptivePixel{-3, -1}, TAdaptivePixel{2, -2}, TAdaptivePixel{-2, -2}};
}

}  // namespace

void TPatternDictionaryFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"HD_MMR", 0, 1}, {"HD_TEMPLATE", 1, 2}};
  ParseFields(word, kFields);
}

void THalftoneRegionFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {
      {"H_MMR", 0, 1}, {"H_TEMPLATE", 1, 2}, {"H_ENABLE_SKIP", 3, 1}, {"H_COMB_OP", 4, 3}, {"H_DEF_PIXEL", 7, 1}};
  ParseFields(word, kFields);
}

void TPatternDictionarySegment::Read() {
  TStreamReader& reader = decoder_.Reader();
  flags_.Parse(reader.ReadByte());
  width_ = reader.ReadByte();
  height_ = reader.ReadByte();
  grayMax_ = reader.ReadUInt32();
  // GRAYMAX + 1 in 64 bits: the largest value must not wrap to no patterns.
  const uint64_t count = uint64_t{grayMax_} + 1;
  if (count > limits::kMaxJbig2Patterns) throw EDecodeLimit("too many patterns");
  TGenericRegionParams params;
  params.mmr = flags_.Value("HD_MMR") != 0;
  params.templateNumber = flags_.Value("HD_TEMPLATE");
  params.mmrDataLength = static_cast<int64_t>(Header().dataLength) - kPatternHeaderBytes;
  SetFixedAdaptive(params, -static_cast<int32_t>(width_));
  // Arithmetic state is reset and started before the bitmap is created and decoded; MMR decoding
  // needs neither step.
  if (!params.mmr) {
    decoder_.Arithmetic().ResetGenericStats(params.templateNumber, nullptr);
    decoder_.Arithmetic().Start();
  }
  // All patterns share one bitmap. For example, GRAYMAX 3 and width 4 give a bitmap 16 pixels wide
  // by height, cut at x = 0, 4, 8 and 12.
  TJBIG2Bitmap& collective = decoder_.Factory().Create(static_cast<int64_t>(count) * width_, height_);
  collective.ReadGenericRegion(params, decoder_.Arithmetic(), decoder_.MMR());
  for (uint64_t g = 0; g < count; ++g)
    patterns_.push_back(&collective.Extract(static_cast<int64_t>(g) * width_, 0, height_, width_));
}

void THalftoneRegionSegment::Read() {
  TRegionSegment::Read();
  TStreamReader& reader = decoder_.Reader();
  flags_.Parse(reader.ReadByte());
  TGrid grid;
  grid.width = reader.ReadUInt32();
  grid.height = reader.ReadUInt32();
  grid.x = static_cast<int32_t>(reader.ReadUInt32());
  grid.y = static_cast<int32_t>(reader.ReadUInt32());
  grid.rx = reader.ReadUInt16();
  grid.ry = reader.ReadUInt16();
  const int op = flags_.Value("H_COMB_OP");
  if (op > kMaxCombinationOperator) throw EDecodeError("unknown combination operator");
  const std::vector<uint32_t>& referred = Header().referredToSegments;
  // Only the first referred-to segment is looked at, and it must be a pattern dictionary.
  TSegment* dictionary = referred.empty() ? nullptr : decoder_.FindSegment(referred.front());
  if (!dictionary || dictionary->Header().segmentType != static_cast<uint8_t>(TSegmentType::PatternDictionary))
    throw EDecodeError("halftone without a pattern dictionary");
  const TJBIG2BitmapArray& patterns = static_cast<TPatternDictionarySegment*>(dictionary)->Patterns();
  if (patterns.empty()) throw EDecodeError("pattern dictionary without patterns");
  // Bits per gray value is the smallest b with 2^b at least the pattern count: 5 patterns give 3.
  // A single pattern gives 0, so no plane is decoded and every cell uses pattern 0.
  int bitsPerPixel = 0;
  while ((uint64_t{1} << bitsPerPixel) < patterns.size()) ++bitsPerPixel;
  // Every pattern is cut from one collective bitmap, so the first pattern's size holds for all of
  // them.
  const int64_t patternWidth = patterns.front()->Width(), patternHeight = patterns.front()->Height();
  if (!flags_.Value("H_MMR")) {
    decoder_.Arithmetic().ResetGenericStats(flags_.Value("H_TEMPLATE"), nullptr);
    decoder_.Arithmetic().Start();
  }
  TJBIG2Bitmap& region = decoder_.Factory().Create(RegionWidth(), RegionHeight());
  region.Clear(static_cast<uint8_t>(flags_.Value("H_DEF_PIXEL")));
  // A set skip pixel marks a cell whose pattern would fall wholly outside the region. The skip
  // bitmap is handed to the plane decoder, and those cells are not drawn.
  const TJBIG2Bitmap* skip = flags_.Value("H_ENABLE_SKIP") ? SkipBitmap(grid, patternWidth, patternHeight) : nullptr;
  const std::vector<uint32_t> gray = ReadGrayValues(grid, bitsPerPixel, skip);
  for (int64_t mg = 0; mg < grid.height; ++mg)
    for (int64_t ng = 0; ng < grid.width; ++ng) {
      if (skip && skip->GetPixel(ng, mg)) continue;
      // A gray value past the dictionary (possible when the count is not a
      // power of two) draws nothing.
      const uint32_t value = gray[static_cast<size_t>(mg * grid.width + ng)];
      // The work is charged before the range check, so a gray value past the dictionary still
      // costs a pattern's pixels.
      region.Factory().ChargeWork(patternWidth * patternHeight);
      if (value >= patterns.size()) continue;
      // Grid positions are shifted down 8 bits to pixels, rounding toward negative infinity. With
      // origin 0, rx 1024 and ry 0, cell (mg 1, ng 2) lands at x 8, y 4.
      region.Combine(*patterns[value], grid.CellX(mg, ng) >> kGridShift, grid.CellY(mg, ng) >> kGridShift,
                     static_cast<TCombinationOperator>(op));
    }
  Place(region);
}

TJBIG2Bitmap* THalftoneRegionSegment::SkipBitmap(const TGrid& grid, int64_t patternWidth, int64_t patternHeight) {
  TJBIG2Bitmap& skip = decoder_.Factory().Create(grid.width, grid.height);
  for (int64_t mg = 0; mg < grid.height; ++mg)
    for (int64_t ng = 0; ng < grid.width; ++ng) {
      // A cell counts as outside when its pattern's box, from the pixel position to that position
      // plus the pattern size, misses the region: a pattern 4 wide at x -4 ends at 0 and is
      // skipped.
      const int64_t x = grid.CellX(mg, ng), y = grid.CellY(mg, ng);
      // The pattern size is in pixels: the cell's position is shifted to
      // pixels before it is added (T.88 6.6.5.1).
      const bool outside = (x >> kGridShift) + patternWidth <= 0 || x >> kGridShift >= RegionWidth() ||
                           (y >> kGridShift) + patternHeight <= 0 || y >> kGridShift >= RegionHeight();
      if (outside) skip.SetPixel(ng, mg, 1);
    }
  return &skip;
}

std::vector<uint32_t> THalftoneRegionSegment::ReadGrayValues(const TGrid& grid, int bitsPerPixel,
                                                             const TJBIG2Bitmap* skip) {
  TGenericRegionParams params;
  params.mmr = flags_.Value("H_MMR") != 0;
  params.templateNumber = flags_.Value("H_TEMPLATE");
  // A length of -1 lets MMR-coded planes run up to their end-of-block.
  params.mmrDataLength = -1;
  params.skip = skip;
  SetFixedAdaptive(params, params.templateNumber <= 1 ? 3 : 2);
  params.at[0].y = -1;
  // The gray values cost what a bitmap of the grid's size does.
  decoder_.Factory().Charge(grid.width, grid.height);
  std::vector<uint32_t> gray(static_cast<size_t>(grid.width) * grid.height, 0);
  // Planes arrive most significant first. Each one is a grid-sized bitmap that the factory charges
  // for.
  for (int plane = 0; plane < bitsPerPixel; ++plane) {
    TJBIG2Bitmap& bits = decoder_.Factory().Create(grid.width, grid.height);
    bits.ReadGenericRegion(params, decoder_.Arithmetic(), decoder_.MMR());
    for (size_t i = 0; i < gray.size(); ++i) {
      // Row(0) walks the whole bitmap because rows are stored back to back, so i is the same
      // row-major cell index that gray uses.
      const uint32_t bit = bits.Row(0)[i];
      // This is Gray-code decoding: each plane's bit is XORed with the previously decoded bit
      // before it is appended. Planes 1 then 1 give 1, then 1*2 + (1^1) = 2.
      gray[i] = gray[i] * 2 + (bit ^ (gray[i] & 1));
    }
  }
  return gray;
}

}  // namespace orv::pdx
