/*
 * Decodes a JBIG2 text region by placing symbol instances strip by strip into a bitmap. Each value
 * is read either from Huffman tables or from arithmetic integer procedures, as params.huffman
 * selects. ReadTextRegion clears the region to the default pixel and hands it to a
 * TTextRegionReader. Its Read walks the strips and, within each strip, the instances, moving S by
 * each symbol's extent plus the decoded gaps. An instance may be a refined copy of its symbol,
 * which ReadRefinedSymbol decodes into a new bitmap made through the reference's factory.
 */
#include <limits>

#include "Limits.h"
#include "PdxJBIG2Bitmap.h"

namespace orv::pdx {
namespace {

// Every running S and T passes through here, so sums of decoded deltas stay within
// ±kMaxJbig2Coordinate. A sum past the limit throws EDecodeLimit instead of growing further.
int64_t Bounded(int64_t value) {
  if (value > limits::kMaxJbig2Coordinate || value < -limits::kMaxJbig2Coordinate) throw EDecodeLimit("text position out of range");
  return value;
}

// Narrows a refinement offset built from decoded deltas to int32_t, and throws rather than
// truncating.
int32_t ToOffset(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
    throw EDecodeLimit("refinement offset out of range");
  return static_cast<int32_t>(value);
}

// One run of the text region procedure over the bitmap it fills.
class TTextRegionReader {
 public:
  TTextRegionReader(TJBIG2Bitmap& region, const TTextRegionParams& params, TArithmeticDecoder& arithmetic,
                    THuffmanDecoder& huffman)
      : region_(region), params_(params), arithmetic_(arithmetic), huffman_(huffman) {}

  void Read() {
    // Strip height in rows: a logStrips of 2 gives 4.
    const int64_t strips = int64_t{1} << params_.logStrips;
    // STRIPT starts at minus the first decoded delta times the strip height. With strips 4 and a
    // first delta of 2, it starts at -8, and the loop's first addition moves it from there.
    int64_t stripT = Bounded(-Required(params_.tables.dt, TIntegerProcedure::IADT) * strips);
    int64_t firstS = 0;
    int64_t count = 0;
    // count runs across all strips, and this condition is checked only between strips.
    while (count < params_.instances) {
      stripT = Bounded(stripT + Required(params_.tables.dt, TIntegerProcedure::IADT) * strips);
      // FIRSTS accumulates across strips, and each strip's first instance starts from it.
      firstS = Bounded(firstS + Required(params_.tables.fs, TIntegerProcedure::IAFS));
      int64_t curS = firstS;
      for (;;) {
        // Each instance's T is the strip's T plus its own offset within the strip.
        const int64_t t = stripT + StripOffset(strips);
        // PlaceInstance returns the symbol's extent minus one, so CURS ends on the instance's last
        // column, or its last row when transposed.
        curS = Bounded(curS + PlaceInstance(SymbolId(), curS, t));
        ++count;
        // An OOB from the DS table or IADS ends the strip. Any other value is a gap, added
        // together with dsOffset.
        const std::optional<int64_t> ds = Decode(params_.tables.ds, TIntegerProcedure::IADS);
        if (!ds) break;
        curS = Bounded(curS + params_.dsOffset + *ds);
      }
    }
  }

 private:
  // Both decoders are held, but only one is used per region, chosen by params_.huffman. Either
  // answers empty for OOB.
  std::optional<int64_t> Decode(const THuffmanTableArray& table, TIntegerProcedure procedure) {
    return params_.huffman ? huffman_.DecodeInt(table) : arithmetic_.DecodeInt(procedure);
  }
  // Where the procedure allows no OOB, one reads as a broken code.
  int64_t Required(const THuffmanTableArray& table, TIntegerProcedure procedure) {
    const std::optional<int64_t> value = Decode(table, procedure);
    if (!value) throw EDecodeError("text region value missing");
    return *value;
  }
  // Reads the T offset within a strip. There is none when a strip is one row high; otherwise it is
  // logStrips raw bits under Huffman coding, or IAIT under arithmetic coding.
  int64_t StripOffset(int64_t strips) {
    if (strips == 1) return 0;
    if (params_.huffman) return huffman_.ReadBits(params_.logStrips);
    return Required(params_.tables.dt, TIntegerProcedure::IAIT);
  }
  // Empty where the code names no line.
  std::optional<int64_t> SymbolId() {
    // Arithmetic coding reads the ID with IAID over codeLength bits. Huffman coding uses the
    // region's own symbol-ID table when present, or else codeLength raw bits.
    if (!params_.huffman) return arithmetic_.DecodeIAID(params_.codeLength);
    if (params_.symbolIdTable) return huffman_.DecodeInt(*params_.symbolIdTable);
    return huffman_.ReadBits(params_.codeLength);
  }
  // Places one instance at (curS, t) and answers how far CURS moves past it.
  int64_t PlaceInstance(std::optional<int64_t> id, int64_t curS, int64_t t) {
    // A missing ID or one outside the symbol list places nothing and moves CURS by zero, but still
    // charges a zero-size placement to the factory.
    if (!id || *id < 0 || static_cast<uint64_t>(*id) >= params_.symbols.size()) {
      region_.Factory().ChargePlacement(0);
      return 0;
    }
    const TJBIG2Bitmap& instance = Instance(*params_.symbols[static_cast<size_t>(*id)]);
    const int64_t w = instance.Width(), h = instance.Height();
    // The reference corner picks the anchoring edge. Bottom corners put T on the instance's last
    // row, and right corners, when transposed, put it on the last column. For example, a 5-row
    // symbol anchored BottomLeft with t 10 starts at y 6.
    const bool right = params_.corner == TReferenceCorner::BottomRight || params_.corner == TReferenceCorner::TopRight;
    const bool bottom =
        params_.corner == TReferenceCorner::BottomLeft || params_.corner == TReferenceCorner::BottomRight;
    int64_t x = curS, y = bottom ? t - (h - 1) : t;
    if (params_.transposed) {
      x = right ? t - (w - 1) : t;
      y = curS;
    }
    // The charge is the symbol's area capped at the region's area.
    region_.Factory().ChargePlacement(std::min(w * h, int64_t{region_.Width()} * region_.Height()));
    region_.Combine(instance, x, y, params_.op);
    // For a 7-wide symbol that is not transposed, CURS moves by 6, and the next DS gap is added on
    // top of that.
    return (params_.transposed ? h : w) - 1;
  }
  const TJBIG2Bitmap& Instance(const TJBIG2Bitmap& symbol) {
    if (!params_.refine) return symbol;
    // The refinement flag is one raw bit under Huffman coding, or IARI under arithmetic coding. An
    // empty IARI compares unequal to 1 and so counts as unrefined.
    const bool refined = params_.huffman ? huffman_.ReadBit() != 0 : arithmetic_.DecodeInt(TIntegerProcedure::IARI) == 1;
    if (!refined) return symbol;
    const int64_t rdw = Required(params_.tables.rdw, TIntegerProcedure::IARDW);
    const int64_t rdh = Required(params_.tables.rdh, TIntegerProcedure::IARDH);
    const int64_t rdx = Required(params_.tables.rdx, TIntegerProcedure::IARDX);
    const int64_t rdy = Required(params_.tables.rdy, TIntegerProcedure::IARDY);
    TRefinementRegionParams refinement = params_.refinement;
    // The reference is offset by half the size change plus the decoded shift: rdw 5 with rdx -1
    // gives dx 1.
    refinement.dx = ToOffset((rdw >> 1) + rdx);
    refinement.dy = ToOffset((rdh >> 1) + rdy);
    // The refined bitmap is created by the factory and returned by reference, so the placement
    // reads it without owning it.
    return ReadRefinedSymbol(symbol, symbol.Width() + rdw, symbol.Height() + rdh, refinement, arithmetic_,
                             params_.huffman ? &huffman_ : nullptr, params_.tables.rsize);
  }

  TJBIG2Bitmap& region_;
  const TTextRegionParams& params_;
  TArithmeticDecoder& arithmetic_;
  THuffmanDecoder& huffman_;
};

}  // namespace

// Under Huffman coding, the refinement is a byte-aligned, arithmetic-coded block of a stated size.
// The size is read, the reader aligned and the arithmetic decoder restarted. Afterwards the reader
// is set just past the block, however much the refinement actually consumed.
TJBIG2Bitmap& ReadRefinedSymbol(const TJBIG2Bitmap& reference, int64_t width, int64_t height,
                                const TRefinementRegionParams& params, TArithmeticDecoder& arithmetic,
                                THuffmanDecoder* huffman, const THuffmanTableArray& rsize) {
  int64_t end = -1;
  if (huffman) {
    const std::optional<int64_t> size = huffman->DecodeInt(rsize);
    if (!size || *size < 0) throw EDecodeError("refinement size missing");
    huffman->AlignToByte();
    end = huffman->Reader().Position() + *size;
    arithmetic.Start();
  }
  TJBIG2Bitmap& bitmap = reference.Factory().Create(width, height);
  bitmap.ReadRefinementRegion(params, reference, arithmetic);
  if (huffman) huffman->Reader().SetPosition(end);
  return bitmap;
}

void TJBIG2Bitmap::ReadTextRegion(const TTextRegionParams& params, TArithmeticDecoder& arithmetic,
                                  THuffmanDecoder& huffman) {
  // Clearing comes first because Combine merges each instance, using params.op, into what the
  // region already holds.
  Clear(params.defaultPixel);
  TTextRegionReader(*this, params, arithmetic, huffman).Read();
}

}  // namespace orv::pdx
