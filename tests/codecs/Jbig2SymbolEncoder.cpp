/*
 * Encodes JBIG2 segment data for tests: symbol dictionaries, text regions, pattern dictionaries
 * and halftone regions, each written as header bytes followed by arithmetic- or Huffman-coded
 * content. TSymbolCoder hides which of the two coders a segment uses, so the same sequence of
 * integer, symbol-ID and refinement-bit calls serves both. PutInstances writes the strips of
 * text-region instances, shared by text regions and refinement aggregates. PutCollective writes a
 * height class's symbols as one wide bitmap in Huffman dictionaries. A single coder spans a whole
 * segment, so contexts carry over between its calls and Finish must come last.
 */
#include "Jbig2SymbolEncoder.h"

#include <algorithm>
#include <map>

#include "PdxJBIG2Arithmetic.h"
#include "PdxJBIG2Huffman.h"

namespace orvtest::jbig2 {
namespace {

using orv::pdx::StandardHuffmanTable;
using orv::pdx::THuffmanTableArray;
using orv::pdx::TIntegerProcedure;

// The number of context slots per arithmetic integer procedure; each procedure gets its own zeroed
// array of this size.
constexpr size_t kIntegerContexts = 512;
// The run-code table of a Huffman text region has 35 entries; code 32 repeats the previous code
// length.
constexpr int kRunCodes = 35;
constexpr int kRepeatCode = 32;

// Returns the smallest n with 2^n >= count. For example, 5 symbols need 3 bits, while 0 or 1
// symbol needs 0 bits.
int CodeLength(size_t count) {
  int n = 0;
  while ((size_t{1} << n) < count) ++n;
  return n;
}

// Writes the low 16 bits of value, big-endian.
std::string Word16(uint32_t value) { return {static_cast<char>(value >> 8), static_cast<char>(value)}; }

// Packs bits into bytes, most significant first. Align only resets the position, so the next bit
// opens a fresh byte and the unused bits of the current byte stay zero.
class TBitWriter {
 public:
  // Writes the low `bits` bits of value, highest first; for example, Put(2, 2) appends 1 and then
  // 0.
  void Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) out_.push_back('\0');
      if (value >> i & 1) out_.back() = static_cast<char>(out_.back() | 0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  void Align() { used_ = 0; }
  void Append(const std::string& bytes) {
    Align();
    out_ += bytes;
  }
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
  int used_ = 0;
};

// The line of the table that codes the value, and its code.
void PutHuffman(TBitWriter& bits, const THuffmanTableArray& table, std::optional<int64_t> value) {
  // Scans the lines in order until the end marker. A missing value (OOB) matches only the OOB
  // line; a present value skips that line and takes the first line whose range holds it.
  for (const auto& line : table) {
    if (line.rangeLength == orv::pdx::kHuffmanEnd) break;
    const auto code = [&](int64_t offset, int count) {
      bits.Put(line.prefixCode, line.prefixLength);
      bits.Put(static_cast<uint64_t>(offset), count);
    };
    if (!value) {
      if (line.rangeLength == orv::pdx::kHuffmanOOB) return code(0, 0);
      continue;
    }
    if (line.rangeLength == orv::pdx::kHuffmanOOB) continue;
    // A lower-range line covers every value at or below rangeLow and writes the 32-bit distance
    // down from it. For example, rangeLow -1 and value -4 write offset 3.
    if (line.rangeLength == orv::pdx::kHuffmanLowerRange) {
      if (*value <= line.rangeLow) return code(line.rangeLow - *value, 32);
      continue;
    }
    // An ordinary line covers rangeLow to rangeLow + 2^rangeLength - 1, and lengths of 32 or more
    // are treated as open upward. For example, rangeLow 16 with rangeLength 4 holds 16..31, and
    // value 20 writes offset 4 in 4 bits.
    const int64_t span = line.rangeLength >= 32 ? INT64_MAX / 2 : int64_t{1} << line.rangeLength;
    if (*value >= line.rangeLow && *value - line.rangeLow < span)
      return code(*value - line.rangeLow, line.rangeLength);
  }
  // A value that no line covers throws, so a test that asks for an uncodable value fails loudly.
  throw std::logic_error("value not in the table");
}

// Integers, symbol IDs and bitmaps of one segment, arithmetic or Huffman.
class TSymbolCoder {
 public:
  // Starts with all arithmetic state zeroed: one context array per integer procedure, plus 2 <<
  // codeLength symbol-ID contexts, which covers every prefix the ID loop builds.
  TSymbolCoder(bool huffman, int codeLength)
      : huffman_(huffman), codeLength_(codeLength),
        ints_(orv::pdx::kIntegerProcedureCount, std::vector<uint8_t>(kIntegerContexts, 0)),
        iaid_(size_t{2} << codeLength, 0) {}

  // Huffman segments use the numbered standard table and arithmetic segments use the procedure's
  // own contexts; in Huffman mode, nullopt selects the table's OOB line.
  void Int(TIntegerProcedure procedure, int table, std::optional<int64_t> value) {
    if (huffman_)
      PutHuffman(bits_, Table(table), value);
    else
      arithmetic_.EncodeInteger(ints_[static_cast<size_t>(procedure)], value);
  }
  // A Huffman ID is a plain codeLength-bit number. An arithmetic ID is coded bit by bit, most
  // significant first, using the bits so far behind a leading 1 as context. For example,
  // codeLength 3 and id 5 use contexts 1, 3 and 6 for the bits 1, 0 and 1.
  void Id(uint32_t id) {
    if (huffman_) return bits_.Put(id, codeLength_);
    uint32_t prev = 1;
    for (int i = codeLength_ - 1; i >= 0; --i) {
      const int bit = static_cast<int>(id >> i & 1);
      arithmetic_.Encode(iaid_, prev, bit);
      prev = prev << 1 | static_cast<uint32_t>(bit);
    }
  }
  // The refinement flag is one raw bit in Huffman segments and an IARI integer in arithmetic ones.
  void Refinement(int bit) {
    if (huffman_)
      bits_.Put(static_cast<uint64_t>(bit), 1);
    else
      arithmetic_.EncodeInteger(ints_[static_cast<size_t>(TIntegerProcedure::IARI)], bit);
  }
  bool Huffman() const { return huffman_; }
  TArithmeticEncoder& Arithmetic() { return arithmetic_; }
  TBitWriter& Bits() { return bits_; }
  // Returns the Huffman bit buffer as it stands, or the arithmetic coder's flushed bytes; it
  // belongs after all other output of the segment.
  std::string Finish() { return huffman_ ? bits_.Bytes() : arithmetic_.Finish(); }

 private:
  // Builds each standard table on first use and caches it by number; the map keeps the returned
  // references stable.
  const THuffmanTableArray& Table(int number) {
    auto found = tables_.find(number);
    if (found == tables_.end()) found = tables_.emplace(number, StandardHuffmanTable(number)).first;
    return found->second;
  }

  bool huffman_;
  int codeLength_;
  TArithmeticEncoder arithmetic_;
  TBitWriter bits_;
  std::vector<std::vector<uint8_t>> ints_;
  std::vector<uint8_t> iaid_;
  std::map<int, THuffmanTableArray> tables_;
};

// Standard Huffman table numbers for the first S, delta S and delta T of a strip.
struct TInstanceTables {
  int fs, ds, dt;
};

// The strips of a text region (one strip each T, not refined); `refine`
// codes each instance's refinement bit as 0.
void PutInstances(TSymbolCoder& coder, const std::vector<const TBitmap*>& symbols, std::vector<TInstance> instances,
                  TInstanceTables tables, int8_t dsOffset, bool refine) {
  // Orders strips by T and instances within a strip by S; the sort is stable, so equal positions
  // keep their given order.
  std::stable_sort(instances.begin(), instances.end(),
                   [](const TInstance& a, const TInstance& b) { return a.t != b.t ? a.t < b.t : a.s < b.s; });
  // The Huffman DT tables start at 1: strips step down by at least 1.
  const int64_t first = coder.Huffman() ? 1 : 0;
  coder.Int(TIntegerProcedure::IADT, tables.dt, first);
  // The decoder starts strip T at the negative of the first coded value, so each strip codes t
  // minus the previous strip T. For example, in Huffman mode a first strip at t 0 codes delta 1.
  int64_t stripT = -first, firstS = 0;
  for (size_t i = 0; i < instances.size();) {
    const int32_t t = instances[i].t;
    coder.Int(TIntegerProcedure::IADT, tables.dt, t - stripT);
    stripT = t;
    // The first instance of a strip is coded relative to the previous strip's first S.
    coder.Int(TIntegerProcedure::IAFS, tables.fs, instances[i].s - firstS);
    firstS = instances[i].s;
    int64_t curS = firstS;
    for (bool firstInStrip = true; i < instances.size() && instances[i].t == t; ++i, firstInStrip = false) {
      // Each later instance codes its gap after the previous symbol's last column, less dsOffset.
      // For example, a symbol at s 10 of width 4 ends at 13, so the next symbol at 15 with offset
      // 0 codes 2.
      if (!firstInStrip) coder.Int(TIntegerProcedure::IADS, tables.ds, instances[i].s - curS - dsOffset);
      curS = instances[i].s;
      coder.Id(instances[i].id);
      if (refine) coder.Refinement(0);
      curS += symbols[instances[i].id]->width - 1;
    }
    // OOB closes the strip.
    coder.Int(TIntegerProcedure::IADS, tables.ds, std::nullopt);
  }
}

// Places the symbols side by side, left to right, in one bitmap, reading `height` rows from each.
// For example, widths 3 and 5 give a collective 8 wide.
TBitmap Collective(const std::vector<const TBitmap*>& symbols, int32_t height) {
  int32_t width = 0;
  for (const TBitmap* symbol : symbols) width += symbol->width;
  TBitmap collective(width, height);
  int32_t left = 0;
  for (const TBitmap* symbol : symbols) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < symbol->width; ++x) collective.Set(left + x, y, symbol->At(x, y));
    left += symbol->width;
  }
  return collective;
}

// Writes a height class's bitmaps as one collective bitmap, preceded by a size coded with table 1.
// The size is the MMR byte count, or 0 for uncompressed rows, each padded to a whole byte.
void PutCollective(TSymbolCoder& coder, const std::vector<const TBitmap*>& symbols, int32_t height, bool mmr) {
  const TBitmap collective = Collective(symbols, height);
  TBitWriter& bits = coder.Bits();
  if (mmr) {
    const std::string data = EncodeMMR(collective);
    PutHuffman(bits, StandardHuffmanTable(1), static_cast<int64_t>(data.size()));
    // Append aligns first, so the MMR bytes start on a byte boundary.
    bits.Append(data);
    return;
  }
  PutHuffman(bits, StandardHuffmanTable(1), 0);
  bits.Align();
  for (int32_t y = 0; y < collective.height; ++y) {
    for (int32_t x = 0; x < collective.width; ++x) bits.Put(collective.At(x, y), 1);
    bits.Align();
  }
}

}  // namespace

// Each run of consecutive equal heights in symbols forms one height class. IDs number the imported
// inputs first and then the new symbols in order.
std::string SymbolDictionaryData(const std::vector<TBitmap>& inputs, const std::vector<TBitmap>& symbols,
                                 const TDictionaryOptions& options) {
  const bool refine = !options.refines.empty();
  const bool huffman = options.huffman;
  // Sets the flag bits: bit 0 Huffman, bit 1 refinement or aggregation, bits 10-11 the generic
  // template and bit 12 the refinement template. For example, Huffman with refinement template 1
  // gives 0x1003.
  uint32_t flags = (huffman ? 1u : 0u) | (refine ? 2u : 0u) | static_cast<uint32_t>(options.templateNumber) << 10 |
                   static_cast<uint32_t>(options.refinementTemplate) << 12;
  // With signed tables, bits 2 and 4 choose other standard tables for the height and width deltas;
  // dh and dw below follow the same choice.
  if (huffman && options.signedTables) flags |= 1u << 2 | 1u << 4;
  std::string head = Word16(flags);
  // Adaptive-pixel bytes appear only for arithmetic generic coding, and refinement ones only for
  // refinement template 0.
  if (!huffman) head += AdaptiveBytes(options.at);
  if (refine && options.refinementTemplate == 0) head += AdaptiveBytes(options.refinementAt);
  const size_t total = inputs.size() + symbols.size();
  // Writes the exported count and then the new count; every symbol is exported by the IAEX runs at
  // the end.
  head += BigEndian32(static_cast<uint32_t>(total)) + BigEndian32(static_cast<uint32_t>(symbols.size()));

  // IDs range over imported plus new symbols, so their bit length comes from the total. For
  // example, 2 inputs and 3 symbols give 5, coded in 3 bits.
  TSymbolCoder coder(huffman, CodeLength(total));
  const int dh = options.signedTables ? 5 : 4, dw = options.signedTables ? 3 : 2;
  // These context arrays are shared by every bitmap of the segment, so their statistics carry from
  // one symbol to the next.
  std::vector<uint8_t> generic(kGenericContexts, 0), refinement(kRefinementContexts, 0);
  // `all` lists the imported symbols, then each new symbol once it is coded, so an index into it
  // is a symbol ID.
  std::vector<const TBitmap*> all;
  for (const TBitmap& input : inputs) all.push_back(&input);
  int32_t height = 0;
  for (size_t i = 0; i < symbols.size();) {
    // Each height class is coded as a delta from the previous class height, starting from 0.
    coder.Int(TIntegerProcedure::IADH, dh, symbols[i].height - height);
    height = symbols[i].height;
    int32_t width = 0;
    std::vector<const TBitmap*> cls;
    for (; i < symbols.size() && symbols[i].height == height; ++i) {
      const TBitmap& symbol = symbols[i];
      // Widths are coded as deltas within the class, starting again from 0 in each class.
      coder.Int(TIntegerProcedure::IADW, dw, symbol.width - width);
      width = symbol.width;
      cls.push_back(&symbol);
      // With refinement, a symbol that has a non-empty aggregate list is coded as a text region of
      // those instances, using tables 6, 8 and 11. Any other symbol is coded as a single
      // refinement of refines[i] with zero offsets.
      if (refine && i < options.aggregates.size() && !options.aggregates[i].empty()) {
        coder.Int(TIntegerProcedure::IAAI, 1, static_cast<int64_t>(options.aggregates[i].size()));
        PutInstances(coder, all, options.aggregates[i], {6, 8, 11}, 0, true);
      } else if (refine) {
        coder.Int(TIntegerProcedure::IAAI, 1, 1);
        coder.Id(options.refines[i]);
        coder.Int(TIntegerProcedure::IARDX, 15, 0);
        coder.Int(TIntegerProcedure::IARDY, 15, 0);
        // An ID past the symbols so far refines nothing: a blank reference.
        const TBitmap blank;
        const TBitmap& reference = options.refines[i] < all.size() ? *all[options.refines[i]] : blank;
        EncodeRefinementInto(coder.Arithmetic(), refinement, symbol, reference,
                             options.refinementTemplate, options.refinementAt, false, 0, 0);
      } else if (!huffman) {
        // Without refinement, arithmetic dictionaries code each bitmap directly; Huffman
        // dictionaries wait for PutCollective after the class.
        EncodeGenericInto(coder.Arithmetic(), generic, symbol, options.templateNumber, options.at, false);
      }
      all.push_back(&symbol);
    }
    // OOB ends the height class.
    coder.Int(TIntegerProcedure::IADW, dw, std::nullopt);
    if (huffman) PutCollective(coder, cls, height, options.mmrCollective);
  }
  // Everything exported: a run of none, then a run of all.
  coder.Int(TIntegerProcedure::IAEX, 1, 0);
  coder.Int(TIntegerProcedure::IAEX, 1, static_cast<int64_t>(total));
  // Returns the header bytes followed by the coder's output.
  return head + coder.Finish();
}

std::string TextRegionData(const std::vector<TBitmap>& symbols, std::vector<TInstance> instances,
                           const TTextOptions& options) {
  const bool huffman = options.huffman;
  // Sets the flags: bit 0 Huffman, bit 4 set, and the S offset as a 5-bit two's-complement field
  // at bit 10. For example, dsOffset -1 is stored as 31.
  const uint32_t flags = (huffman ? 1u : 0u) | 1u << 4 /* TOPLEFT */ |
                         (static_cast<uint32_t>(options.dsOffset) & 31u) << 10;
  std::string head = Word16(flags);
  // Stores the table choices for first S, delta S and delta T, two bits each; they select standard
  // tables 6 + fs, 8 + ds and 11 + dt below.
  if (huffman)
    head += Word16(static_cast<uint32_t>(options.fsTable | options.dsTable << 2 | options.dtTable << 4));
  head += BigEndian32(static_cast<uint32_t>(instances.size()));
  const int codeLength = CodeLength(symbols.size());
  TSymbolCoder coder(huffman, codeLength);
  if (huffman) {
    // Run codes: codeLength as "0", the repeat as "10", all else unused.
    TBitWriter& bits = coder.Bits();
    // Writes each of the 35 run-code lengths in 4 bits.
    for (int code = 0; code < kRunCodes; ++code)
      bits.Put(code == codeLength ? 1 : code == kRepeatCode && options.runCodeRepeats ? 2 : 0, 4);
    // Then writes one code length per symbol, all equal to codeLength: either a '0' each, or the
    // repeat code plus 2 bits for 3 to 6 copies. For example, 8 symbols give '0', then a repeat of
    // 6 ('10' '11'), then '0'. repeatFirst lets even the first length be a repeat.
    for (size_t left = symbols.size(); left > 0;) {
      if ((left < symbols.size() || options.repeatFirst) && left >= 3 && options.runCodeRepeats) {
        const size_t repeat = std::min<size_t>(left, 6);
        bits.Put(2, 2);
        bits.Put(repeat - 3, 2);
        left -= repeat;
      } else {
        bits.Put(0, 1);
        --left;
      }
    }
    // The symbol-ID table ends on a byte boundary before the strips begin.
    bits.Align();
  }
  std::vector<const TBitmap*> list;
  for (const TBitmap& symbol : symbols) list.push_back(&symbol);
  PutInstances(coder, list, std::move(instances), {6 + options.fsTable, 8 + options.dsTable, 11 + options.dtTable},
               options.dsOffset, false);
  return head + coder.Finish();
}

// All patterns share the first pattern's width and height and are laid side by side as one
// collective bitmap. The flag byte holds MMR in bit 0 and the template from bit 1, and the last
// pattern index is stored rather than the count.
std::string PatternDictionaryData(const std::vector<TBitmap>& patterns, int templateNumber, bool mmr) {
  std::vector<const TBitmap*> list;
  for (const TBitmap& pattern : patterns) list.push_back(&pattern);
  const TBitmap collective = Collective(list, patterns.front().height);
  std::string data(1, static_cast<char>((mmr ? 1 : 0) | templateNumber << 1));
  data.push_back(static_cast<char>(patterns.front().width));
  data.push_back(static_cast<char>(patterns.front().height));
  data += BigEndian32(static_cast<uint32_t>(patterns.size() - 1));
  if (mmr) return data + EncodeMMR(collective);
  // The first adaptive pixel sits one pattern width to the left, at the same place in the previous
  // pattern.
  const TOffsets at = {{-patterns.front().width, 0}, {-3, -1}, {2, -2}, {-2, -2}};
  return data + EncodeGenericRegion(collective, templateNumber, at, false);
}

// Writes a flag byte (MMR in bit 0, the template from bit 1, skip in bit 3, the combination
// operator from bit 4), then the grid size, origin and vectors, then `bits` planes of the gray
// values.
std::string HalftoneRegionData(const THalftoneGrid& grid, const std::vector<uint32_t>& gray, int bits,
                               int templateNumber, bool mmr, uint8_t combination, const TBitmap* skip) {
  std::string data(1, static_cast<char>((mmr ? 1 : 0) | templateNumber << 1 | (skip ? 1 : 0) << 3 | combination << 4));
  data += BigEndian32(grid.width) + BigEndian32(grid.height) + BigEndian32(static_cast<uint32_t>(grid.x)) +
          BigEndian32(static_cast<uint32_t>(grid.y)) + Word16(grid.rx) + Word16(grid.ry);
  // The first adaptive pixel is (3, -1) for templates 0 and 1, and (2, -1) otherwise.
  const TOffsets at = {{templateNumber <= 1 ? 3 : 2, -1}, {-3, -1}, {2, -2}, {-2, -2}};
  // One arithmetic coder and one context array span all planes, so contexts carry over from plane
  // to plane; MMR planes are separate byte strings joined together.
  TArithmeticEncoder encoder;
  std::vector<uint8_t> contexts(kGenericContexts, 0);
  std::string planes;
  // Gray-coded planes, the most significant first.
  for (int plane = bits - 1; plane >= 0; --plane) {
    TBitmap bitmap(static_cast<int32_t>(grid.width), static_cast<int32_t>(grid.height));
    for (size_t i = 0; i < gray.size(); ++i)
      bitmap.pixels[i] = static_cast<uint8_t>((gray[i] >> plane ^ gray[i] >> (plane + 1)) & 1);
    if (mmr)
      planes += EncodeMMR(bitmap);
    else
      EncodeGenericInto(encoder, contexts, bitmap, templateNumber, at, false, skip);
  }
  // Arithmetic planes end with a single flush after the last plane.
  return data + (mmr ? planes : encoder.Finish());
}

}  // namespace orvtest::jbig2
