/*
 * Reads symbol dictionary and text region segments. A dictionary parses its flag word and
 * parameters, gathers the exports of the dictionaries it refers to and resets the coder contexts,
 * reusing retained statistics when asked. It then decodes new symbols height class by height
 * class, either directly, by refinement or aggregation, or as one collective Huffman bitmap cut by
 * widths, and finally decodes the runs that choose its exports. A text region gathers referred-to
 * symbols the same way, picks standard Huffman tables and an optional run-coded symbol-id table or
 * starts the arithmetic coder, and renders its instances into a bitmap that it then places.
 */
#include <initializer_list>

#include "PdxJBIG2Segments.h"

namespace orv::pdx {
namespace {

// Alphabet of the symbol-id run code: values 0 to 31 are code lengths themselves, 32 to 34 are
// repeat codes, and each value's own length is a four-bit field.
constexpr int kRunCodeCount = 35;
constexpr int64_t kRepeatPrevious = 32, kShortZeros = 33, kLongZeros = 34;
constexpr int kLengthBits = 4;
// SB_DS_OFFSET is a five-bit two's-complement field, so 16 and above are negative: 20 gives -12
// and 31 gives -1.
constexpr int32_t kDsOffsetSign = 16;

// The standard table a selection names; the last selection value (a table
// segment) and values past it are not supported.
THuffmanTableArray SelectTable(int32_t selection, std::initializer_list<int> standard) {
  if (selection < 0 || static_cast<size_t>(selection) >= standard.size())
    throw EDecodeError("Huffman table segments are not supported");
  // Example: selection 1 with {8, 9, 10} gives standard table 9, while selection 3 throws.
  return StandardHuffmanTable(standard.begin()[selection]);
}

// The smallest n with 2^n at least count.
int CodeLength(uint64_t count) {
  // Example: count 5 gives 3 and count 4 gives 2, while counts 0 and 1 give 0.
  int n = 0;
  while ((uint64_t{1} << n) < count) ++n;
  return n;
}

int64_t Required(std::optional<int64_t> value) {
  // Used where an empty decode result has no meaning and must not pass silently.
  if (!value) throw EDecodeError("symbol value missing");
  return *value;
}

}  // namespace

void TSymbolDictionaryFlags::Parse(uint32_t word) {
  // Each entry gives a name, the lowest bit and the bit count, so SD_TEMPLATE is bits 10 and 11 of
  // the word.
  static constexpr TField kFields[] = {
      {"SD_HUFF", 0, 1},          {"SD_REF_AGG", 1, 1},         {"SD_HUFF_DH", 2, 2},
      {"SD_HUFF_DW", 4, 2},       {"SD_HUFF_BM_SIZE", 6, 1},    {"SD_HUFF_AGG_INST", 7, 1},
      {"BITMAP_CC_USED", 8, 1},   {"BITMAP_CC_RETAINED", 9, 1}, {"SD_TEMPLATE", 10, 2},
      {"SD_R_TEMPLATE", 12, 1}};
  ParseFields(word, kFields);
}

void TTextRegionFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"SB_HUFF", 0, 1},      {"SB_REFINE", 1, 1},    {"LOG_SB_STRIPS", 2, 2},
                                       {"REF_CORNER", 4, 2},   {"TRANSPOSED", 6, 1},   {"SB_COMB_OP", 7, 2},
                                       {"SB_DEF_PIXEL", 9, 1}, {"SB_DS_OFFSET", 10, 5}, {"SB_R_TEMPLATE", 15, 1}};
  ParseFields(word, kFields);
}

void TTextRegionHuffmanFlags::Parse(uint32_t word) {
  static constexpr TField kFields[] = {{"SB_HUFF_FS", 0, 2},  {"SB_HUFF_DS", 2, 2},   {"SB_HUFF_DT", 4, 2},
                                       {"SB_HUFF_RDW", 6, 2}, {"SB_HUFF_RDH", 8, 2},  {"SB_HUFF_RDX", 10, 2},
                                       {"SB_HUFF_RDY", 12, 2}, {"SB_HUFF_RSIZE", 14, 1}};
  ParseFields(word, kFields);
}

// Concatenates, in referral order, the exports of referred-to dictionaries, which fixes symbol
// ids: the first dictionary's exports get the lowest. Segments of other types are skipped, but a
// number with no segment throws.
TJBIG2BitmapArray ReferredSymbols(const TSegment& segment, TJBIG2SegmentContext& decoder) {
  TJBIG2BitmapArray symbols;
  for (uint32_t number : segment.Header().referredToSegments) {
    TSegment* referred = decoder.FindSegment(number);
    if (!referred) throw EDecodeError("referred-to segment missing");
    if (referred->Header().segmentType != static_cast<uint8_t>(TSegmentType::SymbolDictionary)) continue;
    const TJBIG2BitmapArray& exported = static_cast<TSymbolDictionarySegment*>(referred)->ExportedSymbols();
    symbols.insert(symbols.end(), exported.begin(), exported.end());
  }
  return symbols;
}

void TSymbolDictionarySegment::Read() {
  flags_.Parse(decoder_.Reader().ReadUInt16());
  TGenericRegionParams generic;
  TRefinementRegionParams refinement;
  ReadParameters(generic, refinement);
  input_ = ReferredSymbols(*this, decoder_);
  symbols_ = input_;
  // Input symbols take the first ids and new ones follow, so the length covers both: 3 inputs and
  // 5 new symbols need 3 bits.
  codeLength_ = CodeLength(uint64_t{input_.size()} + newCount_);
  // Made even in arithmetic mode, because ReadRefinedOrAggregate passes *huffman_ to text-region
  // reading either way.
  huffman_ = std::make_unique<THuffmanDecoder>(decoder_.Reader());
  if (flags_.Value("SD_HUFF")) {
    // DH comes from table 4 or 5 and DW from 2 or 3; BM_SIZE and AGG_INST allow only table 1, so a
    // set bit there throws.
    dh_ = SelectTable(flags_.Value("SD_HUFF_DH"), {4, 5});
    dw_ = SelectTable(flags_.Value("SD_HUFF_DW"), {2, 3});
    bmSize_ = SelectTable(flags_.Value("SD_HUFF_BM_SIZE"), {1});
    aggInst_ = SelectTable(flags_.Value("SD_HUFF_AGG_INST"), {1});
  }
  // Must follow the codeLength_ assignment, which the integer statistics are sized from.
  ResetContexts(generic, refinement);
  ReadHeightClasses(generic, refinement);
  ReadExports();
  // The statistics are copied after decoding so a later dictionary with BITMAP_CC_USED can start
  // from them.
  if (!flags_.Value("SD_HUFF") && flags_.Value("BITMAP_CC_RETAINED")) {
    genericStats_ = std::make_unique<TArithmeticDecoderStats>(decoder_.Arithmetic().GenericStats());
    if (flags_.Value("SD_REF_AGG"))
      refinementStats_ = std::make_unique<TArithmeticDecoderStats>(decoder_.Arithmetic().RefinementStats());
  }
  decoder_.Reader().AlignToByte();
}

void TSymbolDictionarySegment::ReadParameters(TGenericRegionParams& generic, TRefinementRegionParams& refinement) {
  generic.templateNumber = flags_.Value("SD_TEMPLATE");
  refinement.templateNumber = flags_.Value("SD_R_TEMPLATE");
  // Template 0 reads four adaptive pixels and other templates one; Huffman mode reads none.
  if (!flags_.Value("SD_HUFF")) ReadAdaptivePixels(std::span(generic.at).first(generic.templateNumber == 0 ? 4 : 1));
  if (flags_.Value("SD_REF_AGG") && refinement.templateNumber == 0) ReadAdaptivePixels(refinement.at);
  exportedCount_ = decoder_.Reader().ReadUInt32();
  newCount_ = decoder_.Reader().ReadUInt32();
}

void TSymbolDictionarySegment::ResetContexts(const TGenericRegionParams& generic,
                                             const TRefinementRegionParams& refinement) {
  // The retained tables of the last referred-to dictionary.
  const TSymbolDictionarySegment* last = nullptr;
  for (uint32_t number : Header().referredToSegments) {
    TSegment* referred = decoder_.FindSegment(number);
    if (referred && referred->Header().segmentType == static_cast<uint8_t>(TSegmentType::SymbolDictionary))
      last = static_cast<const TSymbolDictionarySegment*>(referred);
  }
  // Retained tables apply only when a dictionary is referred to and BITMAP_CC_USED is set;
  // otherwise the contexts start fresh.
  const bool useRetained = last && flags_.Value("BITMAP_CC_USED");
  TArithmeticDecoder& arithmetic = decoder_.Arithmetic();
  if (!flags_.Value("SD_HUFF")) {
    arithmetic.ResetGenericStats(generic.templateNumber, useRetained ? last->RetainedGeneric() : nullptr);
    arithmetic.ResetIntStats(codeLength_);
    arithmetic.Start();
  }
  if (flags_.Value("SD_REF_AGG"))
    arithmetic.ResetRefinementStats(refinement.templateNumber, useRetained ? last->RetainedRefinement() : nullptr);
}

std::optional<int64_t> TSymbolDictionarySegment::Decode(const THuffmanTableArray& table,
                                                        TIntegerProcedure procedure) {
  // In Huffman mode only the table is used, in arithmetic mode only the procedure.
  return flags_.Value("SD_HUFF") ? huffman_->DecodeInt(table) : decoder_.Arithmetic().DecodeInt(procedure);
}

void TSymbolDictionarySegment::ReadHeightClasses(const TGenericRegionParams& generic,
                                                 const TRefinementRegionParams& refinement) {
  // Huffman coding without refinement or aggregation stores a class's symbols as one collective
  // bitmap, so the loop only collects their widths.
  const bool collective = flags_.Value("SD_HUFF") && !flags_.Value("SD_REF_AGG");
  int64_t height = 0;
  uint32_t decoded = 0;
  while (decoded < newCount_) {
    // Classes without symbols advance nothing: each costs a placement.
    decoder_.Factory().ChargePlacement(0);
    // Heights are deltas across classes, and widths are deltas within a class, restarting at 0: DH
    // 5 then -2 gives heights 5 and 3.
    height += Required(Decode(dh_, TIntegerProcedure::IADH));
    if (height < 0 || height > INT32_MAX) throw EDecodeLimit("symbol height");
    int64_t width = 0;
    std::vector<int64_t> widths;
    // An empty decode ends the class; each value present is one more symbol.
    for (std::optional<int64_t> dw; (dw = Decode(dw_, TIntegerProcedure::IADW));) {
      // Checked before counting, so a stream cannot decode more symbols than newCount_ announced.
      if (decoded >= newCount_) throw EDecodeError("more symbols than announced");
      width += *dw;
      if (width < 0 || width > INT32_MAX) throw EDecodeLimit("symbol width");
      ++decoded;
      if (collective) {
        widths.push_back(width);
        continue;
      }
      if (flags_.Value("SD_REF_AGG")) {
        symbols_.push_back(&ReadRefinedOrAggregate(width, height, refinement));
        continue;
      }
      TJBIG2Bitmap& symbol = decoder_.Factory().Create(width, height);
      symbol.ReadGenericRegion(generic, decoder_.Arithmetic(), decoder_.MMR());
      symbols_.push_back(&symbol);
    }
    if (collective) ReadCollectiveBitmap(height, widths);
  }
}

// A count of 1 refines one earlier symbol, taking its id from codeLength_ raw bits in Huffman mode
// or from IAID, then RDX and RDY. Any other count decodes a text region of that many instances
// into a new bitmap.
TJBIG2Bitmap& TSymbolDictionarySegment::ReadRefinedOrAggregate(int64_t width, int64_t height,
                                                               const TRefinementRegionParams& refinement) {
  const bool huffman = flags_.Value("SD_HUFF") != 0;
  TArithmeticDecoder& arithmetic = decoder_.Arithmetic();
  const int64_t count = Required(Decode(aggInst_, TIntegerProcedure::IAAI));
  if (count == 1) {
    // Stays empty in arithmetic mode, where Decode ignores the table.
    const THuffmanTableArray b15 = huffman ? StandardHuffmanTable(15) : THuffmanTableArray{};
    const int64_t id = huffman ? huffman_->ReadBits(codeLength_) : arithmetic.DecodeIAID(codeLength_);
    TRefinementRegionParams params = refinement;
    params.dx = static_cast<int32_t>(Required(Decode(b15, TIntegerProcedure::IARDX)));
    params.dy = static_cast<int32_t>(Required(Decode(b15, TIntegerProcedure::IARDY)));
    // Only symbols decoded so far can be refined.
    if (id < 0 || static_cast<uint64_t>(id) >= symbols_.size()) throw EDecodeError("refined symbol out of range");
    return ReadRefinedSymbol(*symbols_[static_cast<size_t>(id)], width, height, params, arithmetic,
                             huffman ? huffman_.get() : nullptr, huffman ? StandardHuffmanTable(1) : b15);
  }
  TTextRegionParams text;
  text.huffman = huffman;
  text.refine = true;
  text.refinement = refinement;
  if (huffman) {
    const THuffmanTableArray b15 = StandardHuffmanTable(15);
    text.tables = {StandardHuffmanTable(6), StandardHuffmanTable(8), StandardHuffmanTable(11), b15, b15, b15, b15,
                   StandardHuffmanTable(1)};
  }
  // Copies symbols_ as it stands, so an aggregate can use input symbols and those decoded earlier
  // in this dictionary.
  text.symbols = symbols_;
  text.codeLength = codeLength_;
  text.instances = count;
  TJBIG2Bitmap& bitmap = decoder_.Factory().Create(width, height);
  bitmap.ReadTextRegion(text, arithmetic, *huffman_);
  return bitmap;
}

void TSymbolDictionarySegment::ReadCollectiveBitmap(int64_t height, const std::vector<int64_t>& widths) {
  TStreamReader& reader = decoder_.Reader();
  const int64_t size = Required(huffman_->DecodeInt(bmSize_));
  // Aligning before taking start makes the byte count below run from a byte boundary.
  huffman_->AlignToByte();
  const int64_t start = reader.Position();
  int64_t total = 0;
  for (int64_t width : widths) total += width;
  // Example: widths 3 and 5 at height 4 give an 8 by 4 bitmap, cut below into columns 0 to 2 and 3
  // to 7.
  TJBIG2Bitmap& collective = decoder_.Factory().Create(total, height);
  // A size of 0 means uncompressed rows of bits, each padded to a whole byte.
  if (size == 0) {
    for (int64_t y = 0; y < height; ++y) {
      for (int64_t x = 0; x < total; ++x) collective.SetPixel(x, y, static_cast<uint8_t>(reader.ReadBit()));
      reader.AlignToByte();
    }
  } else {
    TGenericRegionParams params;
    params.mmr = true;
    params.mmrDataLength = size;
    collective.ReadGenericRegion(params, decoder_.Arithmetic(), decoder_.MMR());
    // The position comes from the byte count, not from however much the MMR decoder consumed.
    reader.SetPosition(start + size);
  }
  int64_t left = 0;
  for (int64_t width : widths) {
    symbols_.push_back(&collective.Extract(left, 0, height, width));
    left += width;
  }
}

void TSymbolDictionarySegment::ReadExports() {
  const THuffmanTableArray b1 = flags_.Value("SD_HUFF") ? StandardHuffmanTable(1) : THuffmanTableArray{};
  // Runs alternate over all symbols, inputs first, starting with a run that is not exported: with
  // 5 symbols, runs 2 and 3 export symbols 2 to 4.
  const uint64_t total = symbols_.size();
  uint64_t index = 0;
  bool exporting = false;
  // Runs of 0 could alternate forever on data that no longer advances.
  for (uint64_t runs = 0; index < total; ++runs, exporting = !exporting) {
    if (runs > 2 * total + 2) throw EDecodeError("export runs do not end");
    const int64_t run = Required(Decode(b1, TIntegerProcedure::IAEX));
    if (run < 0 || static_cast<uint64_t>(run) > total - index) throw EDecodeError("export run past the symbols");
    // Exports stop at exportedCount_ even if the runs mark more symbols.
    for (int64_t i = 0; exporting && i < run && exported_.size() < exportedCount_; ++i)
      exported_.push_back(symbols_[static_cast<size_t>(index) + static_cast<size_t>(i)]);
    index += static_cast<uint64_t>(run);
  }
}

void TTextRegionSegment::Read() {
  TRegionSegment::Read();
  TStreamReader& reader = decoder_.Reader();
  flags_.Parse(reader.ReadUInt16());
  const bool huffman = flags_.Value("SB_HUFF") != 0;
  // The Huffman table-selection word is present only when SB_HUFF is set.
  if (huffman) huffmanFlags_.Parse(reader.ReadUInt16());
  TTextRegionParams params;
  params.huffman = huffman;
  params.refine = flags_.Value("SB_REFINE") != 0;
  params.refinement.templateNumber = flags_.Value("SB_R_TEMPLATE");
  if (params.refine && params.refinement.templateNumber == 0) ReadAdaptivePixels(refinementAt_);
  params.refinement.at = refinementAt_;
  instanceCount_ = reader.ReadUInt32();
  const TJBIG2BitmapArray symbols = ReferredSymbols(*this, decoder_);
  params.symbols = symbols;
  // Unlike a dictionary, a text region has no new symbols, so only the referred-to count sizes the
  // ids.
  params.codeLength = CodeLength(symbols.size());
  const int32_t dsOffset = flags_.Value("SB_DS_OFFSET");
  params.dsOffset = dsOffset >= kDsOffsetSign ? dsOffset - 2 * kDsOffsetSign : dsOffset;
  params.corner = static_cast<TReferenceCorner>(flags_.Value("REF_CORNER"));
  params.transposed = flags_.Value("TRANSPOSED") != 0;
  params.op = static_cast<TCombinationOperator>(flags_.Value("SB_COMB_OP"));
  params.defaultPixel = static_cast<uint8_t>(flags_.Value("SB_DEF_PIXEL"));
  params.logStrips = flags_.Value("LOG_SB_STRIPS");
  params.instances = instanceCount_;
  // Local, and passed to ReadTextRegion in arithmetic mode as well.
  THuffmanDecoder huffmanDecoder(reader);
  THuffmanTableArray idTable;
  if (huffman) {
    ReadTables(params);
    idTable = ReadSymbolIdTable(huffmanDecoder, symbols.size());
    // The pointer is valid only while idTable lives, which covers the ReadTextRegion call below.
    params.symbolIdTable = &idTable;
  } else {
    decoder_.Arithmetic().ResetIntStats(params.codeLength);
    decoder_.Arithmetic().Start();
  }
  // Refinement statistics always start fresh here, with no retained tables.
  if (params.refine) decoder_.Arithmetic().ResetRefinementStats(params.refinement.templateNumber, nullptr);
  TJBIG2Bitmap& bitmap = decoder_.Factory().Create(RegionWidth(), RegionHeight());
  bitmap.ReadTextRegion(params, decoder_.Arithmetic(), huffmanDecoder);
  Place(bitmap);
  decoder_.Reader().AlignToByte();
}

void TTextRegionSegment::ReadTables(TTextRegionParams& params) const {
  const TTextRegionHuffmanFlags& f = huffmanFlags_;
  TTextRegionTables& t = params.tables;
  t.fs = SelectTable(f.Value("SB_HUFF_FS"), {6, 7});
  t.ds = SelectTable(f.Value("SB_HUFF_DS"), {8, 9, 10});
  t.dt = SelectTable(f.Value("SB_HUFF_DT"), {11, 12, 13});
  // The refinement tables are selected only when refinement is on.
  if (!params.refine) return;
  t.rdw = SelectTable(f.Value("SB_HUFF_RDW"), {14, 15});
  t.rdh = SelectTable(f.Value("SB_HUFF_RDH"), {14, 15});
  t.rdx = SelectTable(f.Value("SB_HUFF_RDX"), {14, 15});
  t.rdy = SelectTable(f.Value("SB_HUFF_RDY"), {14, 15});
  t.rsize = SelectTable(f.Value("SB_HUFF_RSIZE"), {1});
}

// Thirty-five four-bit lengths build the run-code table, then lengths are decoded until there is
// one per symbol. Example: code 32 after length 5, with two bits 01, repeats 5 four times; code 34
// with seven zero bits gives 11 zeros.
THuffmanTableArray TTextRegionSegment::ReadSymbolIdTable(THuffmanDecoder& huffman, size_t symbolCount) const {
  huffman.AlignToByte();
  THuffmanTableArray runLines;
  for (int32_t code = 0; code < kRunCodeCount; ++code)
    runLines.push_back({code, static_cast<int32_t>(huffman.ReadBits(kLengthBits)), 0, 0});
  const THuffmanTableArray runTable = THuffmanDecoder::BuildTable(std::move(runLines));
  std::vector<int32_t> lengths;
  // The reserve is capped at 65536 entries so a huge announced count does not allocate up front.
  lengths.reserve(std::min<size_t>(symbolCount, size_t{1} << 16));
  while (lengths.size() < symbolCount) {
    const int64_t code = Required(huffman.DecodeInt(runTable));
    int64_t repeat = 1;
    int32_t length = static_cast<int32_t>(code);
    if (code == kRepeatPrevious) {
      if (lengths.empty()) throw EDecodeError("repeat of no code length");
      length = lengths.back();
      repeat = 3 + huffman.ReadBits(2);
    } else if (code == kShortZeros) {
      length = 0;
      repeat = 3 + huffman.ReadBits(3);
    } else if (code == kLongZeros) {
      length = 0;
      repeat = 11 + huffman.ReadBits(7);
    }
    // A repeat is cut short at symbolCount, so the lengths never exceed one per symbol.
    for (int64_t i = 0; i < repeat && lengths.size() < symbolCount; ++i) lengths.push_back(length);
  }
  THuffmanTableArray idLines;
  for (size_t i = 0; i < symbolCount; ++i) idLines.push_back({static_cast<int32_t>(i), lengths[i], 0, 0});
  huffman.AlignToByte();
  return THuffmanDecoder::BuildTable(std::move(idLines));
}

}  // namespace orv::pdx
