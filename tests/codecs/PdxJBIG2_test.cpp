/*
 * Checks the JBIG2 decoder from end to end. Streams are built segment by segment with a test
 * writer and the helper encoders, then decoded through DecodePage or TPdxJBIG2Decoder. The result
 * is compared pixel for pixel with a page composed here by Compose. Table-driven cases pair each
 * stream builder with its expected page, or with a stream that must throw, and their `why` text
 * labels any failure. Lower layers are tested on their own too: the arithmetic context tables, the
 * standard Huffman tables, the integer coder and the bounded stream reader.
 */
#include "PdxJBIG2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FuzzReplay.h"
#include "Jbig2Pictures.h"
#include "Jbig2SymbolEncoder.h"
#include "Jbig2TestEncoder.h"
#include "PdxJBIG2Huffman.h"
#include "PdxJBIG2Arithmetic.h"

// Renames the harness's libFuzzer entry point while its source is included, so this binary gets
// PdxJBIG2FuzzOne as an ordinary function to hand to ReplayFuzzInputs; the #undef frees the name
// again for the rest of the file.
#define LLVMFuzzerTestOneInput PdxJBIG2FuzzOne
#include "../../fuzz/PdxJBIG2_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv::pdx {
namespace {

using namespace orvtest::jbig2;

// The nominal adaptive-pixel offsets for generic template 0, as (x, y) pairs relative to the pixel
// being coded; the helpers write them as AT bytes and encode with the same list, so encoder and
// decoder agree.
const TOffsets kNominal = {{3, -1}, {-3, -1}, {2, -2}, {-2, -2}};
// JBIG2 combination operators by their coded values; AND (1) and XOR (2) are not used by these
// tests.
constexpr uint8_t kOr = 0, kXnor = 3, kReplace = 4;

// Width, height and every pixel must match, so an empty expected bitmap matches only an empty
// result, which is how the answers-false cases are checked.
bool Same(const TBitmap& a, const TBitmap& b) { return a.width == b.width && a.height == b.height && a.pixels == b.pixels; }

// A page of one colour, used as the expected background before regions are composed onto it.
TBitmap Filled(int32_t width, int32_t height, uint8_t value) {
  TBitmap bitmap(width, height);
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), value);
  return bitmap;
}

// The same seed gives the same picture, so a stream and its expected page built in separate
// lambdas agree.
TBitmap Picture(uint32_t seed, int32_t width, int32_t height) {
  std::mt19937 random(seed);
  return RandomPicture(random, width, height);
}

// Writes a generic region with template 0, flags 0 (arithmetic, no typical prediction) and the
// nominal AT pixels; `unknownLength` leaves the data length open, so the decoder must find the
// region's end itself.
void AddGeneric(TSegmentWriter& writer, uint8_t type, const TBitmap& region, int32_t x, int32_t y, uint8_t op = kOr,
                bool unknownLength = false) {
  writer.Region(type, region, x, y, op, 0, AdaptiveBytes(kNominal), EncodeGenericRegion(region, 0, kNominal, false), {},
                unknownLength);
}

// MMR variant: flags value 1 selects MMR coding, which takes no AT bytes.
void AddMMR(TSegmentWriter& writer, const TBitmap& region, int32_t x, int32_t y, bool unknownLength = false) {
  writer.Region(38, region, x, y, kOr, 1, "", EncodeMMR(region), {}, unknownLength);
}

// Reference composition for expected pages. It clips only at the right and bottom edges, which is
// enough because every origin used is non-negative. Any operator other than OR and XNOR acts as
// REPLACE. XNOR example: page 0 over region 0 gives 1, page 1 over region 0 gives 0.
TBitmap Compose(TBitmap page, const TBitmap& region, int32_t x0, int32_t y0, uint8_t op) {
  for (int32_t y = 0; y < region.height; ++y)
    for (int32_t x = 0; x < region.width; ++x) {
      if (x0 + x >= page.width || y0 + y >= page.height) continue;
      const uint8_t p = page.At(x0 + x, y0 + y), r = region.At(x, y);
      page.Set(x0 + x, y0 + y, op == kOr ? (p | r) : op == kXnor ? (p == r) : r);
    }
  return page;
}

// Lone dots, which code in the contexts of a single reference pixel; `extra`
// adds dots on every other blank row, so that typical and other rows alternate.
TBitmap Dots(bool extra) {
  TBitmap dots(40, 24);
  for (int32_t y = 1; y < dots.height; y += 4)
    for (int32_t x = 2; x < dots.width; x += 5) dots.Set(x, y, 1);
  // Rows y = 3, 11, 19 get a dot every 9 pixels starting at x = y (row 3: x = 3, 12, 21, 30, 39),
  // between the base rows 1, 5, 9, ... whose dots sit at x = 2, 7, ..., 37.
  for (int32_t y = 3; extra && y < dots.height; y += 8)
    for (int32_t x = y; x < dots.width; x += 9) dots.Set(x, y, 1);
  return dots;
}

// Both builders run inside the loop's try, so a throw from either one is reported with its `why`.
struct TStreamCase {
  std::function<std::string()> stream;
  std::function<TBitmap()> page;  // empty bitmap: the decode answers false
  const char* why;
};

TEST(PdxJBIG2, StreamsDecodeToTheirPages) {
  // One 40 x 24 picture reused by most cases; the lambdas capture it by reference.
  const TBitmap region = Picture(1, 40, 24);
  const std::vector<TStreamCase> cases = {
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 1);
         // The third PageInformation argument is the default pixel: a background of 1 here, which
         // REPLACE overwrites wherever the region lies.
         AddGeneric(w, 38, region, 10, 4, kReplace);
         return w.Data();
       },
       [&] { return Compose(Filled(64, 32, 1), region, 10, 4, kReplace); },
       "an immediate region on the page's default background"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         AddGeneric(w, 38, region, 0, 0, kOr);
         // Type 39 is drawn after type 38 and is XNORed over the overlap starting at (8, 2); the
         // expected page applies the two compositions in the same order.
         AddGeneric(w, 39, region, 8, 2, kXnor);
         return w.Data();
       },
       [&] { return Compose(Compose(Filled(64, 32, 0), region, 0, 0, kOr), region, 8, 2, kXnor); },
       "XNOR sets the page pixel where both are equal"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(50, 30, 0);
         // The 40 x 24 region at (30, 20) leaves only its top-left 20 x 10 on the 50 x 30 page.
         AddGeneric(w, 38, region, 30, 20);
         return w.Data();
       },
       [&] { return Compose(Filled(50, 30, 0), region, 30, 20, kOr); }, "a region past the page's edges is cut there"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // End of stripe (50) with a row number, then extension (62), a region, end of page and
         // end of file (51); the bytes after end of file must not be parsed.
         w.Segment(50, BigEndian32(10));
         w.Segment(62, "extension data");
         AddGeneric(w, 38, region, 0, 0);
         w.EndOfPage();
         w.Segment(51, "");
         return w.Data() + "not a segment at all";
       },
       [&] { return Compose(Filled(64, 32, 0), region, 0, 0, kOr); },
       "end of stripe, extension and end of page change nothing; end of file ends the data"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         AddGeneric(w, 38, region, 3, 3);
         // Header followed by a 4-byte page count of 1, then the segments.
         return std::string("\x97JB2\r\n\x1A\n\x01", 9) + BigEndian32(1) + w.Data();
       },
       [&] { return Compose(Filled(64, 32, 0), region, 3, 3, kOr); }, "a file with its header"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         AddGeneric(w, 38, region, 3, 3);
         // The same header with a different final flags byte and no page count after it.
         return std::string("\x97JB2\r\n\x1A\n\x03", 9) + w.Data();
       },
       [&] { return Compose(Filled(64, 32, 0), region, 3, 3, kOr); },
       "a file header that leaves the number of pages open: the pages found count"},
      {[&] {
         TSegmentWriter w;
         // Height unknown and striping on: 0x8000 is the striped flag and 24 the maximum stripe
         // size, so the page grows as regions arrive; the expected height 48 is the bottom of the
         // MMR region placed at y = 24.
         w.PageInformation(40, TSegmentWriter::kUnknown, 0, 0x8000 | 24);
         AddGeneric(w, 38, region, 0, 0);
         // End of stripe at row 23 closes the first 24-row stripe before the next region starts at
         // row 24.
         w.Segment(50, BigEndian32(23));
         AddMMR(w, region, 0, 24);
         return w.Data();
       },
       [&] { return Compose(Compose(Filled(40, 48, 0), region, 0, 0, kOr), region, 0, 24, kOr); },
       "a page of unknown height grows to the bottom of its lowest region"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // Both open-length regions come before one of known length, so a wrong end-marker search
         // would leave the third region out of step.
         AddGeneric(w, 38, region, 0, 0, kOr, true);
         AddMMR(w, region, 20, 4, true);
         AddGeneric(w, 38, region, 24, 8);
         return w.Data();
       },
       [&] {
         return Compose(Compose(Compose(Filled(64, 32, 0), region, 0, 0, kOr), region, 20, 4, kOr), region, 24, 8, kOr);
       },
       "regions of unknown length, arithmetic and MMR, end at their markers"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // Taken before the intermediate region is written, so it is the number the refinement
         // below refers to.
         const uint32_t intermediate = w.NextNumber();
         AddGeneric(w, 36, region, 5, 5);
         TBitmap target = region;
         // Flipping one pixel means the refinement must change something relative to its
         // reference.
         target.Set(3, 3, 1 - target.At(3, 3));
         // Flags 0 select refinement template 0, whose two AT pixels are given as (-1, -1) twice;
         // the referred-to list {intermediate} makes the stored region the reference instead of
         // the page.
         w.Region(42, target, 5, 5, kReplace, 0, AdaptiveBytes({{-1, -1}, {-1, -1}}),
                  EncodeRefinementRegion(target, region, 0, {{-1, -1}, {-1, -1}}, false), {intermediate});
         return w.Data();
       },
       [&] {
         TBitmap target = region;
         target.Set(3, 3, 1 - target.At(3, 3));
         return Compose(Filled(64, 32, 0), target, 5, 5, kReplace);
       },
       "an intermediate region is kept by number and refined into the page"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         AddGeneric(w, 38, region, 0, 0);
         const TBitmap white = Filled(20, 10, 0);
         // Flags 2 | 1 turn on typical prediction and select template 1, which has no AT pixels,
         // hence the empty AT bytes; with no referred-to segment the reference is the page area at
         // (40, 20), still white.
         w.Region(42, white, 40, 20, kReplace, 2 | 1, "", EncodeRefinementRegion(white, white, 1, {}, true));
         return w.Data();
       },
       [&] { return Compose(Filled(64, 32, 0), region, 0, 0, kOr); },
       "typical prediction over a white reference gives white"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         const uint32_t intermediate = w.NextNumber();
         // The intermediate region (36) holding the plain dots is the reference, and the target
         // adds the extra dots, so typical and non-typical lines alternate under prediction.
         AddGeneric(w, 36, Dots(false), 0, 0);
         w.Region(42, Dots(true), 0, 0, kReplace, 2 | 1, "",
                  EncodeRefinementRegion(Dots(true), Dots(false), 1, {}, true), {intermediate});
         return w.Data();
       },
       [&] { return Compose(Filled(64, 32, 0), Dots(true), 0, 0, kReplace); },
       "template 1 with typical prediction reads each line's bit in the centre reference pixel's context"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         AddGeneric(w, 38, region, 0, 0);
         // Refers to segment 0 twice and carries unreadable data; the following region must still
         // be found after the declared length.
         w.Region(42, region, 0, 0, kReplace, 0, "", "junk", {0, 0});
         AddGeneric(w, 38, region, 20, 0);
         return w.Data();
       },
       [&] { return Compose(Compose(Filled(64, 32, 0), region, 0, 0, kOr), region, 20, 0, kOr); },
       "a refinement of two segments decodes nothing and the stream stays in step"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         w.Region(38, region, 0, 0, kOr, 0, AdaptiveBytes(kNominal),
                  EncodeGenericRegion(region, 0, kNominal, false) + "extra");
         AddGeneric(w, 38, region, 20, 0);
         return w.Data();
       },
       [&] { return Compose(Compose(Filled(64, 32, 0), region, 0, 0, kOr), region, 20, 0, kOr); },
       "the next header starts where the data length says, whatever the region read"},
      {[&] {
         TSegmentWriter w;
         // Page dimensions whose pixel count exceeds the decoder's budget.
         w.PageInformation(0xFFFFFFFF, 0xFFFFFFF0, 0);
         return w.Data();
       },
       [] { return TBitmap(); }, "a page past the pixel budget answers false"},
      {[&] {
         TSegmentWriter w;
         // 8192 x 4096 fits the pixel budget but not the tiny amount of input; the next case adds
         // 200 bytes and the same page decodes.
         w.PageInformation(8192, 4096, 0);
         return w.Data();
       },
       [] { return TBitmap(); }, "a page larger than a few bytes of data can code answers false"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(8192, 4096, 0);
         w.Segment(62, std::string(200, 'x'));
         return w.Data();
       },
       [] { return Filled(8192, 4096, 0); }, "the same page with data enough for it"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // Flags 1 (MMR) with no data: the 0x7FFFFFFF x 2 size alone exceeds the pixel budget.
         w.RegionOfSize(38, 0x7FFFFFFF, 2, 0, 0, kOr, 1, "", "");
         return w.Data();
       },
       [] { return TBitmap(); }, "a region past the pixel budget answers false"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // Width 0 makes the pixel count 0, so this checks that the row count on its own still
         // counts against the budget.
         w.RegionOfSize(38, 0, 0x7FFFFFFF, 0, 0, kOr, 1, "", "");
         return w.Data();
       },
       [] { return TBitmap(); }, "rows of no pixels still count against the budget"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         // Hand-built segment header bytes after the page information, with only "short" left as
         // the rest of the stream.
         return w.Data() + BigEndian32(1) + std::string("\x26\xFF\xFF\xFF\xFF", 5) + "short";
       },
       [] { return TBitmap(); }, "2^29 referred-to segments in a few bytes answer false"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(64, 32, 0);
         return w.Data();
       },
       [] { return Filled(64, 32, 0); }, "a page without regions"},
  };
  // Each case runs in its own try, so one that throws reports its why and the loop goes on to the
  // rest.
  for (const TStreamCase& c : cases) {
    try {
      EXPECT_TRUE(Same(DecodePage(c.stream()), c.page())) << c.why;
    } catch (const EDecodeError& e) {
      ADD_FAILURE() << c.why << ": " << e.Message();
    }
  }
}

TEST(PdxJBIG2, EveryGenericTemplateDecodesWithAndWithoutTypicalPrediction) {
  const TBitmap region = Picture(7, 53, 31);
  for (int templateNumber = 0; templateNumber < 4; ++templateNumber)
    for (bool typical : {false, true}) {
      // Template 0 carries four AT pixels and templates 1 to 3 one each; the offsets differ from
      // the nominal ones, so the AT reading is exercised.
      const TOffsets at = templateNumber == 0 ? TOffsets{{-5, -1}, {4, -2}, {-1, 0}, {0, -3}} : TOffsets{{-2, 0}};
      TSegmentWriter w;
      w.PageInformation(53, 31, 0);
      // Region flags hold the template in bits 1 and 2 and typical prediction in bit 3; template 2
      // with typical prediction gives 2 << 1 | 8 = 12.
      w.Region(38, region, 0, 0, kOr, static_cast<uint8_t>(templateNumber << 1 | (typical ? 8 : 0)), AdaptiveBytes(at),
               EncodeGenericRegion(region, templateNumber, at, typical));
      EXPECT_TRUE(Same(DecodePage(w.Data()), region)) << "template " << templateNumber << " typical " << typical;
    }
}

struct TErrorCase {
  std::function<std::string()> stream;
  const char* why;
};

TEST(PdxJBIG2, InconsistentStreamsRaise) {
  const TBitmap region = Picture(2, 16, 8);
  const std::vector<TErrorCase> cases = {
      {[&] {
         TSegmentWriter w;
         w.PageInformation(16, 8, 0);
         // Type 53 is a tables segment, which must throw rather than be skipped.
         w.Segment(53, "table");
         return w.Data();
       },
       "a tables segment is not supported"},
      {[&] {
         TSegmentWriter w;
         // No page information segment comes before the region.
         AddGeneric(w, 38, region, 0, 0);
         return w.Data();
       },
       "a region without a page"},
      {[&] {
         TSegmentWriter w;
         w.PageInformation(16, 8, 0);
         // Refers to segment 7, which the stream never defines.
         w.Region(42, region, 0, 0, kReplace, 1, "", EncodeRefinementRegion(region, region, 1, {}, false), {7});
         return w.Data();
       },
       "a refinement of a segment that does not exist"},
  };
  for (const TErrorCase& c : cases) {
    // A fresh decoder for each case, so no state carries from one stream to the next.
    TPdxJBIG2Decoder decoder;
    EXPECT_THROW(decoder.Decode(c.stream()), EDecodeError) << c.why;
  }
}

// Every standard table is a complete prefix code whose ranges follow each
// other without gap or overlap: a mistyped length or range shows here.
// A context table the size of a region template's and one the size of the
// largest symbol-ID table keep, copy and clear their contexts alike.
TEST(PdxJBIG2, ContextTablesOfEverySizeKeepCopyAndClearTheirContexts) {
  // Sizes span a region template's table up to the largest symbol-ID table; each checks the first,
  // second, middle and last contexts.
  for (const uint32_t size : {1u << 10, 1u << 16, 1u << 25}) {
    TArithmeticDecoderStats table(size);
    EXPECT_EQ(table.Size(), size);
    const uint32_t contexts[] = {0, 1, size / 2, size - 1};
    for (const uint32_t context : contexts) EXPECT_EQ(table[context], 0) << size;
    // Values context % 90 + 1 are never 0, so a kept value can be told from a cleared one; for
    // size 1024, contexts 512 and 1023 hold 63 and 34.
    for (const uint32_t context : contexts) table[context] = static_cast<int32_t>(context % 90 + 1);
    TArithmeticDecoderStats copy(size);
    copy.CopyFrom(table);
    // Resetting the source after copying shows that the copy holds its own values.
    table.Reset();
    for (const uint32_t context : contexts) {
      EXPECT_EQ(copy[context], static_cast<int32_t>(context % 90 + 1)) << size;
      EXPECT_EQ(table[context], 0) << size;
    }
  }
}

TEST(PdxJBIG2, StandardHuffmanTablesAreCompleteAndContiguous) {
  for (int number = 1; number <= kStandardHuffmanTables; ++number) {
    const THuffmanTableArray table = StandardHuffmanTable(number);
    // Sum of 2^-prefixLength over the lines; exactly 1.0 means the prefix code leaves no bit
    // string unused, and these powers of two add without rounding in a double.
    double kraft = 0;
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (const THuffmanLine& line : table) {
      if (line.rangeLength == kHuffmanEnd) break;
      kraft += std::ldexp(1.0, -line.prefixLength);
      // Only ordinary lines join the contiguity check, each as the half-open range [low, low +
      // 2^rangeLength); lines with a negative range length or one of kHuffmanUpperRange and above
      // are left out there but still count in the sum.
      if (line.rangeLength >= 0 && line.rangeLength < kHuffmanUpperRange)
        ranges.emplace_back(line.rangeLow, int64_t{line.rangeLow} + (int64_t{1} << line.rangeLength));
    }
    EXPECT_EQ(kraft, 1.0) << "table B." << number;
    // After sorting, each range must end where the next begins, so a gap or an overlap shows as a
    // mismatch.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
      EXPECT_EQ(ranges[i - 1].second, ranges[i].first) << "table B." << number << " line " << i;
  }
}

// Codes read back: B.1 "10" + 8 bits, B.2's OOB after its upper range, B.3's
// lower range, B.6's second 3-bit line.
TEST(PdxJBIG2, HuffmanCodesDecodeToTheirValues) {
  struct TCase {
    int table;
    std::string bits;
    std::optional<int64_t> value;
  } cases[] = {{1, "1000000100", 20}, {2, "111111", std::nullopt}, {3, std::string(8, '1') + std::string(31, '0') + "1", -258},
               {15, "0", 0}, {6, "01100000000", 256}};
  for (const TCase& c : cases) {
    // Packs the bit string most significant bit first; 10 bits fill 2 bytes, and the unused
    // trailing bits stay 0.
    std::string bytes((c.bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < c.bits.size(); ++i)
      if (c.bits[i] == '1') bytes[i / 8] = static_cast<char>(bytes[i / 8] | 0x80 >> (i % 8));
    TStreamReader reader(bytes);
    THuffmanDecoder huffman(reader);
    EXPECT_EQ(huffman.DecodeInt(StandardHuffmanTable(c.table)), c.value) << "B." << c.table << " " << c.bits;
  }
}

std::vector<TBitmap> Symbols(uint32_t seed, int count) {
  std::vector<TBitmap> symbols;
  // 4 x 5 symbols from consecutive seeds, so they differ from one another and the same seed gives
  // the same set.
  for (int i = 0; i < count; ++i) symbols.push_back(Picture(seed + static_cast<uint32_t>(i), 4, 5));
  return symbols;
}

std::string TextStream(const std::vector<TBitmap>& symbols, const TDictionaryOptions& dictionary,
                       const std::vector<TInstance>& instances, const TTextOptions& text) {
  TSegmentWriter w;
  w.PageInformation(16, 8, 0);
  // A symbol dictionary (type 0) with no input symbols, then an immediate text region (type 6)
  // that refers to segment 1.
  w.Segment(0, SymbolDictionaryData({}, symbols, dictionary));
  const std::string data = TextRegionData(symbols, instances, text);
  // The text-region encoder writes the region flags first; they go into the region header and the
  // rest becomes its data.
  w.RegionOfSize(6, 16, 8, 0, 0, kOr, static_cast<uint8_t>(data[0]), data.substr(1), "", {1});
  return w.Data();
}

std::string HalftoneStream(std::vector<uint32_t> gray, uint8_t combination, uint32_t grayMaxOverride = 0,
                           bool stripedPage = false) {
  // Three 2 x 2 patterns, black, white and black, selected by gray values 0 to 2.
  const std::vector<TBitmap> patterns = {Filled(2, 2, 1), Filled(2, 2, 0), Filled(2, 2, 1)};
  TSegmentWriter w;
  if (stripedPage)
    w.PageInformation(8, TSegmentWriter::kUnknown, 0, 0x8001);  // one row so far
  else
    w.PageInformation(8, 2, 0);
  std::string dictionary = PatternDictionaryData(patterns, 0, false);
  // Overwrites the 4 bytes at offset 3 of the dictionary data, where GRAYMAX is written.
  if (grayMaxOverride) dictionary.replace(3, 4, BigEndian32(grayMaxOverride));
  w.Segment(16, dictionary);
  // One row of gray.size() cells; as the expected page below shows, each cell covers two pixels
  // across, so four cells fill the 8-pixel width.
  THalftoneGrid grid{static_cast<uint32_t>(gray.size()), 1, 0, 0, 2 * 256, 0};
  const std::string data = HalftoneRegionData(grid, gray, 2, 0, false, combination);
  // An immediate halftone region (22) over the whole 8 x 2 page, referring to the dictionary; its
  // flags again come from the first encoded byte.
  w.RegionOfSize(22, 8, 2, 0, 0, kOr, static_cast<uint8_t>(data[0]), data.substr(1), "", {1});
  return w.Data();
}

// The indexes the data may give past what exists: each either draws nothing
// or fails the decoding, never reads outside a list.
TEST(PdxJBIG2, IndexesPastTheirListsAreGuarded) {
  // Gray value 3 of three patterns: that cell stays blank, the others draw.
  TBitmap expected = Filled(8, 2, 0);
  // Cells 0 and 3 cover columns 0-1 and 6-7 and use black patterns; cell 1 has gray 3 and cell 2
  // uses the white pattern, so only these four columns are set.
  for (int32_t x : {0, 1, 6, 7})
    for (int32_t y : {0, 1}) expected.Set(x, y, 1);
  EXPECT_TRUE(Same(DecodePage(HalftoneStream({0, 3, 1, 2}, kOr)), expected));
  // A halftone grows a page of unknown height down to its bottom row.
  EXPECT_TRUE(Same(DecodePage(HalftoneStream({0, 3, 1, 2}, kOr, 0, true)), expected));

  TDictionaryOptions refining;
  refining.refines = {1, 0};  // the first names the symbol not yet decoded
  refining.refinementTemplate = 1;
  refining.at = kNominal;
  TTextOptions repeatFirst;
  repeatFirst.huffman = true;
  repeatFirst.repeatFirst = true;
  TDictionaryOptions huffman;
  huffman.huffman = true;
  // Two symbols for the refinement case and four for the Huffman one.
  const std::vector<TBitmap> symbols = Symbols(5, 2), many = Symbols(7, 4);
  const std::vector<TErrorCase> cases = {
      {[&] { return TextStream(symbols, refining, {{0, 1, 1}}, {}); }, "a refinement of a symbol not decoded yet"},
      {[&] { return TextStream(many, huffman, {{0, 1, 1}}, repeatFirst); }, "a repeat of no symbol-ID code length"},
      {[&] { return HalftoneStream({0, 1, 2, 0}, 5); }, "combination operator 5"},
      {[&] { return HalftoneStream({0, 1, 2, 0}, 7); }, "combination operator 7"},
  };
  for (const TErrorCase& c : cases) {
    TPdxJBIG2Decoder decoder;
    EXPECT_THROW(decoder.Decode(c.stream()), EDecodeError) << c.why;
  }
  // GRAYMAX + 1 wraps to 0 in 32 bits: the count is taken as the limit it is.
  TPdxJBIG2Decoder decoder;
  // This decode answers false rather than throwing.
  EXPECT_FALSE(decoder.Decode(HalftoneStream({0}, kOr, 0xFFFFFFFF)));
  // Adaptive pixels left out: the counts read from the wrong bytes claim
  // billions of symbols, whose arithmetic IDs no table can hold.
  TDictionaryOptions unaligned = refining;
  unaligned.at = {};
  EXPECT_FALSE(decoder.Decode(TextStream(symbols, unaligned, {{0, 1, 1}}, {})));
}

// A segment that fails after a region leaves that region on the page: the
// failure still reaches the caller, which draws the page as it stands. A
// file header that leaves the page count out changes nothing.
TEST(PdxJBIG2, AFailingSegmentKeepsTheRegionsDecodedBeforeIt) {
  TBitmap square(kSquare[2], kSquare[2]);
  std::fill(square.pixels.begin(), square.pixels.end(), 1);
  const TBitmap expected = Compose(Filled(kSquarePage[0], kSquarePage[1], 0), square, kSquare[0], kSquare[1], kOr);
  const std::string sequentialPagesUnknown = "\x97JB2\r\n\x1A\n\x03";
  // Both failing kinds, each with and without a file header, must leave the same page.
  for (const auto failing : {TFailingSegment::TextRegionWithoutDictionary, TFailingSegment::ShortEndOfStripe})
    for (const std::string& header : {std::string(), sequentialPagesUnknown}) {
      SCOPED_TRACE(static_cast<int>(failing));
      SCOPED_TRACE(header.empty() ? "embedded" : "file header");
      TPdxJBIG2Decoder decoder;
      // Decode throws, yet Width, Height and GetScanline still describe the page as it was before
      // the failing segment.
      EXPECT_THROW(decoder.Decode(header + SquareThenFailingSegment(failing)), EDecodeError);
      ASSERT_EQ(decoder.Width, expected.width);
      ASSERT_EQ(decoder.Height, expected.height);
      TBitmap page(decoder.Width, decoder.Height);
      std::string row;
      for (int32_t y = 0; y < decoder.Height; ++y) {
        EXPECT_TRUE(decoder.GetScanline(y, row));
        // Each scanline byte is one pixel, 0 or 1.
        for (int32_t x = 0; x < decoder.Width; ++x) page.Set(x, y, static_cast<uint8_t>(row[static_cast<size_t>(x)]));
      }
      EXPECT_TRUE(Same(page, expected));
    }
}

TEST(PdxJBIG2, ScanlinesOutsideThePageAreZeroAndFalse) {
  TSegmentWriter w;
  // A 5 x 3 page with default pixel 1 and no regions.
  w.PageInformation(5, 3, 1);
  TPdxJBIG2Decoder decoder;
  ASSERT_TRUE(decoder.Decode(w.Data()));
  std::string row;
  EXPECT_TRUE(decoder.GetScanline(2, row));
  EXPECT_EQ(row, std::string(5, '\1'));
  // Rows -1 and 3 lie just outside the 3-row page: GetScanline answers false and fills the row
  // with zeros to the page's width.
  for (int32_t outside : {-1, 3}) {
    EXPECT_FALSE(decoder.GetScanline(outside, row));
    EXPECT_EQ(row, std::string(5, '\0'));
  }
  // The same decoder, given empty data, answers false.
  EXPECT_FALSE(decoder.Decode("")) << "empty data";
}

TEST(PdxJBIG2, IntegersComeBackAsCoded) {
  // Values on both sides of each integer range boundary (3/4, 19/20, 83/84, 339/340, 4435/4436),
  // large magnitudes of both signs and two OOB (nullopt) values.
  const std::vector<std::optional<int64_t>> values = {0,    1,     -1,    3,   4,    -4,   19,         20,
                                                      83,   84,    339,   340, 4435, 4436, std::nullopt, -70000,
                                                      1000, 2147483647, -2147483647, 2,  std::nullopt};
  TArithmeticEncoder encoder;
  // 512 context states starting at 0; the decoder reads with IADW from its own contexts, so the
  // values come back only if both sides start alike.
  std::vector<uint8_t> contexts(512, 0);
  for (const auto& value : values) encoder.EncodeInteger(contexts, value);
  const std::string data = encoder.Finish();
  TStreamReader reader(data);
  TArithmeticDecoder decoder(reader);
  // Start must run before the first DecodeInt.
  decoder.Start();
  for (const auto& value : values) EXPECT_EQ(decoder.DecodeInt(TIntegerProcedure::IADW), value);
}

TEST(PdxJBIG2, ReadsPastTheEndAreBounded) {
  TStreamReader reader("ab");
  EXPECT_EQ(reader.ReadByte(), 'a');
  // Only 'b' remains for the 16-bit read, so it becomes the high byte and the missing low byte
  // reads as 0.
  EXPECT_EQ(reader.ReadUInt16(), ('b' << 8));
  // 2^17 bit reads past the end reach the read limit and throw EDecodeLimit.
  EXPECT_THROW(
      for (int i = 0; i < (1 << 17); ++i) reader.ReadBit(), EDecodeLimit);

  // An arithmetic-coded region far larger than its two data bytes ends.
  TSegmentWriter w;
  w.PageInformation(4000, 4000, 0);
  // A 4000 x 4000 template 0 region given only two bytes of coded data.
  w.RegionOfSize(38, 4000, 4000, 0, 0, kOr, 0, AdaptiveBytes(kNominal), "\x12\x34");
  TPdxJBIG2Decoder decoder;
  EXPECT_FALSE(decoder.Decode(w.Data())) << "the coder ran out of data";
}

TEST(PdxJBIG2, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // At least four stored inputs must be found and replayed through the renamed fuzz entry point.
  EXPECT_GE(orvtest::ReplayFuzzInputs("PdxJBIG2", PdxJBIG2FuzzOne), 4);
}

}  // namespace
}  // namespace orv::pdx
