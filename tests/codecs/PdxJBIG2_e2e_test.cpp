/*
 * End-to-end tests that build JBIG2 streams with the test encoder from seeded random pictures,
 * decode each one with the external peer and with DecodePage, and require both to give the page
 * the test drew itself. Each Make*Case function writes segments through a TSegmentWriter while
 * painting the same content into an expected TBitmap, and returns both with a label naming the
 * seed and options for failure messages. PeerDecode runs the peer in a scratch directory and
 * parses its PBM output. A peer mismatch fails the case through ASSERT before our decoder is
 * compared, and each test is skipped when the tool is absent.
 */
#include "PdxJBIG2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "Jbig2Pictures.h"
#include "Jbig2SymbolEncoder.h"
#include "Jbig2TestEncoder.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

using namespace orvtest::jbig2;

// A stream paired with the page it must decode to; label gathers the choices made, so a failure
// names them.
struct TPageCase {
  std::string stream;
  TBitmap page;
  std::string label;
};

struct TPlace {
  int32_t x, y;
};

// Picks a top-left corner that keeps the region wholly on the page: page width 20 and region width
// 5 give x in 0..15. It needs a region no larger than the page, or the unsigned modulus wraps.
TPlace RandomPlace(std::mt19937& random, const TBitmap& page, const TBitmap& region) {
  return {static_cast<int32_t>(random() % static_cast<uint32_t>(page.width - region.width + 1)),
          static_cast<int32_t>(random() % static_cast<uint32_t>(page.height - region.height + 1))};
}

// Width and height run from 1 up to the page's own, so RandomPlace always has room.
TBitmap RandomRegionOf(std::mt19937& random, const TBitmap& page) {
  return RandomPicture(random, 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(page.width)),
                       1 + static_cast<int32_t>(random() % static_cast<uint32_t>(page.height)));
}

// replace copies the region's pixels, clearing page pixels under its zeros; otherwise the region
// is ORed onto what is already there.
void Draw(TBitmap& page, const TBitmap& region, TPlace at, bool replace) {
  for (int32_t y = 0; y < region.height; ++y)
    for (int32_t x = 0; x < region.width; ++x)
      page.Set(at.x + x, at.y + y, replace ? region.At(x, y) : (page.At(at.x + x, at.y + y) | region.At(x, y)));
}

// The reference with a few pixels changed, so that most of it is typical.
TBitmap Touched(std::mt19937& random, const TBitmap& reference) {
  TBitmap target = reference;
  // About one pixel in 23 is flipped.
  for (auto& pixel : target.pixels)
    if (random() % 23 == 0) pixel ^= 1;
  return target;
}

// One generic adaptive pixel plus a second offset whose coordinates each lie in -4..4, the two
// that refinement template 0 reads.
TOffsets RefinementAdaptivePixels(std::mt19937& random) {
  TOffsets at = RandomAdaptivePixels(random, 1);
  at.emplace_back(static_cast<int>(random() % 9) - 4, static_cast<int>(random() % 9) - 4);
  return at;
}

void AddGenericRegion(std::mt19937& random, TSegmentWriter& writer, uint8_t type, const TBitmap& region, TPlace at,
                      uint32_t seed, std::string& label) {
  // Every fifth seed codes the region with MMR, which flags value 1 marks, and takes no adaptive
  // pixels.
  if (seed % 5 == 0) {
    label += " mmr";
    writer.Region(type, region, at.x, at.y, 0, 1, "", EncodeMMR(region));
    return;
  }
  // Otherwise the seed picks template 0..3 and, every third seed, typical prediction; template 0
  // takes four adaptive pixels, the others one.
  const int templateNumber = static_cast<int>(seed % 4);
  const bool typical = seed % 3 == 0;
  TOffsets pixels = RandomAdaptivePixels(random, templateNumber == 0 ? 4 : 1);
  label += " template " + std::to_string(templateNumber) + (typical ? " tpgdon" : "");
  // Flags carry the template in bits 1-2 and TPGDON in bit 3: template 2 with typical prediction
  // gives 2 << 1 | 8 = 12.
  writer.Region(type, region, at.x, at.y, 0, static_cast<uint8_t>(templateNumber << 1 | (typical ? 8 : 0)),
                AdaptiveBytes(pixels), EncodeGenericRegion(region, templateNumber, pixels, typical));
}

void AddRefinement(std::mt19937& random, TSegmentWriter& writer, const TBitmap& target, const TBitmap& reference,
                   TPlace at, std::vector<uint32_t> referred, std::string& label) {
  const int templateNumber = static_cast<int>(random() % 2);
  // The peer reads template 1's typical-line bit in another pixel's context
  // than T.88 marks; the unit tests cover that case against its own picture.
  const bool typical = random() % 2 == 0 && templateNumber == 0;
  const TOffsets pixels = RefinementAdaptivePixels(random);
  label += " refinement " + std::to_string(templateNumber) + (typical ? " tpgron" : "");
  // Segment type 42 carries the refinement; its flags hold the template in bit 0 and TPGRON in bit
  // 1, and only template 0 sends adaptive pixel bytes.
  writer.Region(42, target, at.x, at.y, 4, static_cast<uint8_t>(templateNumber | (typical ? 2 : 0)),
                templateNumber == 0 ? AdaptiveBytes(pixels) : "",
                EncodeRefinementRegion(target, reference, templateNumber, pixels, typical), std::move(referred));
}

// A stream that starts with page information for a page of that size.
TSegmentWriter PageWriter(const TBitmap& page) {
  TSegmentWriter writer;
  writer.PageInformation(static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height), 0);
  return writer;
}

TPageCase MakeCase(uint32_t seed) {
  std::mt19937 random(seed);
  TPageCase c;
  c.label = "seed " + std::to_string(seed);
  // A page of 16..215 by 8..127 pixels, starting blank.
  c.page = TBitmap(16 + static_cast<int32_t>(random() % 200), 8 + static_cast<int32_t>(random() % 120));
  TSegmentWriter writer = PageWriter(c.page);
  const TBitmap region = RandomRegionOf(random, c.page);
  // Refined regions sit at the page's corner: for a region elsewhere the peer
  // reads its reference otherwise than the area under the region.
  const bool refine = seed % 2 == 0;
  const TPlace place = refine ? TPlace{0, 0} : RandomPlace(random, c.page, region);
  // Segment type 38 carries the generic region, and the expected page ORs it in at the same place.
  AddGenericRegion(random, writer, 38, region, place, seed, c.label);
  Draw(c.page, region, place, false);
  if (refine) {
    // With no referred segments given, the target is refined against the page area under the
    // region, which is why refined regions sit at the corner.
    const TBitmap target = Touched(random, region);
    AddRefinement(random, writer, target, region, place, {}, c.label);
    Draw(c.page, target, place, true);
  }
  writer.EndOfPage();
  c.stream = writer.Data();
  return c;
}

// The page the peer decodes, from its PBM output.
TBitmap PeerDecode(const std::string& stream) {
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "page.jb2", stream);
  // The peer writes its page to page.pbm in PBM form.
  orvtest::Run({"jbig2dec", "-e", "-q", "-t", "pbm", "-o", (dir / "page.pbm").string(), (dir / "page.jb2").string()});
  const std::string pbm = orvtest::ReadFile(dir / "page.pbm");
  std::istringstream header(pbm);
  std::string magic;
  int32_t width = 0, height = 0;
  header >> magic >> width >> height;
  TBitmap page(width, height);
  // Pixel data starts one byte past the height, after the single white-space character that ends a
  // P4 header.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  // Rows are padded to whole bytes: a width of 13 takes 2 bytes a row.
  const int32_t rowBytes = (width + 7) / 8;
  // A wrong magic or a short file gives a default-constructed bitmap, and that fails the
  // comparison with the expected page.
  if (magic != "P4" || pbm.size() < start + static_cast<size_t>(rowBytes) * height) return {};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      page.Set(x, y, static_cast<uint8_t>(pbm[start + static_cast<size_t>(y * rowBytes + x / 8)] >> (7 - x % 8) & 1));
  return page;
}

// Equal only when both sizes and every pixel match.
bool operator==(const TBitmap& a, const TBitmap& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(PdxJBIG2Peers, EncoderOutputDecodesAlikeUnderThePeerAndUs) {
  if (!orvtest::HaveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec is not installed";
  constexpr uint32_t kSeeds = 40;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const TPageCase c = MakeCase(seed);
    // The encoder is only trusted where the peer reads its output as meant.
    ASSERT_TRUE(PeerDecode(c.stream) == c.page) << c.label << ": the peer does not read the encoder's output";
    // Our decoder is compared against the page the test drew, the same page the peer has just
    // matched.
    EXPECT_TRUE(DecodePage(c.stream) == c.page) << c.label;
  }
}

// Symbols in classes of rising height, widths not falling within a class.
std::vector<TBitmap> RandomSymbols(std::mt19937& random, size_t count) {
  std::vector<TBitmap> symbols;
  for (size_t i = 0; i < count; ++i)
    symbols.push_back(RandomPicture(random, 1 + static_cast<int32_t>(random() % 12),
                                    1 + static_cast<int32_t>(random() % 10)));
  // Symbols are 1..12 wide by 1..10 tall; sorting by height, then width, gives the order of rising
  // height classes.
  std::sort(symbols.begin(), symbols.end(), [](const TBitmap& a, const TBitmap& b) {
    return a.height != b.height ? a.height < b.height : a.width < b.width;
  });
  return symbols;
}

// Instances spread over the page, each wholly on it.
std::vector<TInstance> RandomInstances(std::mt19937& random, const std::vector<TBitmap>& symbols, TBitmap& page) {
  std::vector<TInstance> instances;
  // 1 to 30 instances of any symbol, ORed onto the expected page, so overlapping instances
  // combine.
  const size_t count = 1 + random() % 30;
  for (size_t i = 0; i < count; ++i) {
    const auto id = static_cast<uint32_t>(random() % symbols.size());
    const TPlace at = RandomPlace(random, page, symbols[id]);
    instances.push_back({id, at.x, at.y});
    Draw(page, symbols[id], at, false);
  }
  return instances;
}

void AddTextRegion(TSegmentWriter& writer, const TBitmap& page, const std::vector<TBitmap>& symbols,
                   const std::vector<TInstance>& instances, const TTextOptions& options,
                   std::vector<uint32_t> referred) {
  // TextRegionData puts the region flags byte first and the rest after; the region, of segment
  // type 6, covers the whole page from 0,0.
  const std::string data = TextRegionData(symbols, instances, options);
  writer.RegionOfSize(6, static_cast<uint32_t>(page.width), static_cast<uint32_t>(page.height), 0, 0, 0,
                      static_cast<uint8_t>(data[0]), data.substr(1), "", std::move(referred));
}

// Concatenates, so a target's index is its source symbol's index plus a.size().
std::vector<TBitmap> Joined(std::vector<TBitmap> a, const std::vector<TBitmap>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A dictionary and a text region using it: arithmetic (seed % 4 == 0),
// Huffman with uncompressed or MMR collective bitmaps, or a second
// dictionary refining the first one's symbols.
TPageCase MakeSymbolCase(uint32_t seed) {
  std::mt19937 random(seed);
  TPageCase c;
  c.label = "symbols seed " + std::to_string(seed);
  c.page = TBitmap(40 + static_cast<int32_t>(random() % 160), 30 + static_cast<int32_t>(random() % 90));
  TSegmentWriter writer = PageWriter(c.page);
  // 2 to 15 symbols.
  std::vector<TBitmap> symbols = RandomSymbols(random, 2 + random() % 14);
  TDictionaryOptions dictionary;
  dictionary.templateNumber = static_cast<int>(random() % 4);
  dictionary.at = RandomAdaptivePixels(random, dictionary.templateNumber == 0 ? 4 : 1);
  TTextOptions text;
  // The dictionary is the next segment written, so its number is taken before writing it.
  std::vector<uint32_t> referred = {writer.NextNumber()};
  switch (seed % 4) {
    case 0:
      c.label += " arithmetic";
      break;
    case 1:
    case 2:
      dictionary.huffman = text.huffman = true;
      dictionary.mmrCollective = seed % 4 == 2;
      // Seeds with seed % 8 < 4 use signed tables; the FS, DS and DT table choices all follow seed
      // % 2, and run codes repeat unless the seed is a multiple of 3.
      dictionary.signedTables = seed % 8 < 4;
      text.fsTable = text.dsTable = text.dtTable = static_cast<int>(seed % 2);
      text.runCodeRepeats = seed % 3 != 0;
      c.label += dictionary.mmrCollective ? " huffman mmr" : " huffman";
      break;
    default: {
      c.label += " refinement and aggregation";
      // The first dictionary exports the plain symbols; a second one, referring to it, builds a
      // target for each.
      writer.Segment(0, SymbolDictionaryData({}, symbols, dictionary));
      TDictionaryOptions refined;
      refined.refinementTemplate = static_cast<int>(random() % 2);
      refined.refinementAt = RefinementAdaptivePixels(random);
      refined.templateNumber = dictionary.templateNumber;
      refined.at = dictionary.at;
      std::vector<TBitmap> targets;
      refined.aggregates.resize(symbols.size());
      // Each symbol is refined; two in three become touched copies, and those with i % 3 == 1
      // become aggregates instead.
      for (uint32_t i = 0; i < symbols.size(); ++i) {
        refined.refines.push_back(i);
        if (i % 3 != 1) {
          targets.push_back(Touched(random, symbols[i]));
          continue;
        }
        // An aggregate of the same size: symbol i with another one over it, clipped.
        const auto other = static_cast<uint32_t>(random() % symbols.size());
        // The aggregate is symbol i at 0,0 with the other symbol at 1,1.
        refined.aggregates[i] = {{i, 0, 0}, {other, 1, 1}};
        TBitmap aggregate(symbols[i].width, symbols[i].height);
        Draw(aggregate, symbols[i], {0, 0}, false);
        // The loops stop one short of the aggregate's edges, so the other symbol, shifted by one
        // pixel, stays inside symbol i's bounds.
        for (int32_t y = 0; y + 1 < aggregate.height; ++y)
          for (int32_t x = 0; x + 1 < aggregate.width; ++x)
            aggregate.Set(x + 1, y + 1, aggregate.At(x + 1, y + 1) | symbols[other].At(x, y));
        targets.push_back(aggregate);
      }
      writer.Segment(0, SymbolDictionaryData(symbols, targets, refined), {referred.front()});
      // The text region refers only to the refining dictionary, the segment written last.
      referred = {writer.NextNumber() - 1};
      // The text region may place any original or any target, indexed as Joined orders them.
      symbols = Joined(symbols, targets);
      AddTextRegion(writer, c.page, symbols, RandomInstances(random, symbols, c.page), text, referred);
      writer.EndOfPage();
      c.stream = writer.Data();
      return c;
    }
  }
  writer.Segment(0, SymbolDictionaryData({}, symbols, dictionary));
  AddTextRegion(writer, c.page, symbols, RandomInstances(random, symbols, c.page), text, referred);
  writer.EndOfPage();
  c.stream = writer.Data();
  return c;
}

// A pattern dictionary and a halftone region over the page, arithmetic or
// MMR. With skipping (arithmetic only, as T.88 allows) the grid starts one
// and a half cells left of the page and runs a cell past its right and
// bottom edges: cells wholly outside are skipped, the others drawn clipped.
TPageCase MakeHalftoneCase(uint32_t seed, bool skipping) {
  std::mt19937 random(seed);
  TPageCase c;
  // MMR is used only without skipping, on every third seed.
  const bool mmr = seed % 3 == 0 && !skipping;
  const int templateNumber = static_cast<int>(random() % 4);
  c.label = "halftone seed " + std::to_string(seed) + (mmr ? " mmr" : " template " + std::to_string(templateNumber)) +
            (skipping ? " skipping" : "");
  // Square patterns: the grid vector steps columns across and rows down alike.
  const int32_t pw = 2 + static_cast<int32_t>(random() % 6), ph = pw;
  std::vector<TBitmap> patterns;
  const size_t count = 2 + random() % 14;
  for (size_t i = 0; i < count; ++i) patterns.push_back(RandomPicture(random, pw, ph));
  THalftoneGrid grid;
  grid.width = 1 + random() % 20;
  grid.height = 1 + random() % 20;
  // The page is exactly the grid's cells times the pattern size; with skipping the grid then grows
  // past it.
  c.page = TBitmap(static_cast<int32_t>(grid.width) * pw, static_cast<int32_t>(grid.height) * ph);
  // One and a half cells: patterns 4 wide give a left shift of 6.
  const int32_t left = skipping ? pw + pw / 2 : 0;
  if (skipping) {
    grid.width += 3;
    grid.height += 1;
    // Grid coordinates are in 1/256 pixel, so -left * 256 starts the grid left pixels left of the
    // page.
    grid.x = -left * 256;
  }
  int bits = 0;
  while ((size_t{1} << bits) < count) ++bits;
  std::vector<uint32_t> gray(grid.width * grid.height);
  TBitmap skip(static_cast<int32_t>(grid.width), static_cast<int32_t>(grid.height));
  for (uint32_t mg = 0; mg < grid.height; ++mg)
    for (uint32_t ng = 0; ng < grid.width; ++ng) {
      const auto value = static_cast<uint32_t>(random() % count);
      const int32_t x = static_cast<int32_t>(ng) * pw - left, y = static_cast<int32_t>(mg) * ph;
      // With pw 4 and left 6, column 0 spans -6..-3 and is skipped, while column 1 spans -2..1 and
      // is drawn clipped; cells at or past the right or bottom edge are skipped as well.
      if (x + pw <= 0 || x >= c.page.width || y >= c.page.height) {
        skip.Set(ng, mg, 1);
        continue;
      }
      // Skipped cells keep gray value 0.
      gray[mg * grid.width + ng] = value;
      for (int32_t py = 0; py < ph; ++py)
        for (int32_t px = 0; px < pw; ++px)
          if (x + px >= 0 && x + px < c.page.width && patterns[value].At(px, py)) c.page.Set(x + px, y + py, 1);
    }
  // Column step of one pattern width, in 1/256 pixel.
  grid.rx = static_cast<uint16_t>(pw * 256);
  TSegmentWriter writer = PageWriter(c.page);
  writer.Segment(16, PatternDictionaryData(patterns, templateNumber, mmr));
  // The skip bitmap is passed only when skipping.
  const std::string data = HalftoneRegionData(grid, gray, bits, templateNumber, mmr, 0, skipping ? &skip : nullptr);
  // Segment type 22 holds the halftone region over the whole page, referring to the pattern
  // dictionary written just before.
  writer.RegionOfSize(22, static_cast<uint32_t>(c.page.width), static_cast<uint32_t>(c.page.height), 0, 0, 0,
                      static_cast<uint8_t>(data[0]), data.substr(1), "", {writer.NextNumber() - 1});
  writer.EndOfPage();
  c.stream = writer.Data();
  return c;
}

TEST(PdxJBIG2Peers, SymbolAndHalftoneStreamsDecodeAlikeUnderThePeerAndUs) {
  if (!orvtest::HaveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec is not installed";
  constexpr uint32_t kSeeds = 32;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed)
    for (const TPageCase& c : {MakeSymbolCase(seed), MakeHalftoneCase(seed, false), MakeHalftoneCase(seed, true)}) {
      ASSERT_TRUE(PeerDecode(c.stream) == c.page) << c.label << ": the peer does not read the encoder's output";
      EXPECT_TRUE(DecodePage(c.stream) == c.page) << c.label;
    }
}

// A striped page of unknown height, stripes of two rows: the first stripe
// ends blank and a region of one kind fills the second.
enum class TRegionKind { Generic, Text, Halftone };
std::string GrowingPageStream(TRegionKind kind) {
  TBitmap block(8, 2);
  // The block sets row x % 2 in column x, so its pixels alternate between the two rows.
  for (int32_t x = 0; x < 8; ++x) block.Set(x, x % 2, 1);
  const std::vector<TBitmap> symbols = {block, TBitmap(8, 2)};
  TSegmentWriter writer;
  // Height is unknown, and flags 0x8002 set striping with stripes of at most two rows.
  writer.PageInformation(8, TSegmentWriter::kUnknown, 0, 0x8002);
  // End of stripe at row 1, so the first stripe closes blank.
  writer.Segment(50, BigEndian32(1));
  // Number of the dictionary segment written next in the text and halftone branches; their region
  // refers to it.
  const std::vector<uint32_t> dictionary = {writer.NextNumber()};
  if (kind == TRegionKind::Generic) {
    // The MMR generic region starts at row 2, the first row of the second stripe.
    writer.Region(38, block, 0, 2, 0, 1, "", EncodeMMR(block));
  } else if (kind == TRegionKind::Text) {
    TDictionaryOptions symbolOptions;
    symbolOptions.huffman = true;
    TTextOptions text;
    text.huffman = true;
    writer.Segment(0, SymbolDictionaryData({}, symbols, symbolOptions));
    const std::string data = TextRegionData(symbols, {{0, 0, 0}}, text);
    writer.RegionOfSize(6, 8, 2, 0, 2, 0, static_cast<uint8_t>(data[0]), data.substr(1), "", dictionary);
  } else {
    writer.Segment(16, PatternDictionaryData(symbols, 0, false));
    // A one-cell grid with gray value 0 and one bit a value, so the cell draws the first pattern,
    // the block.
    const std::string data = HalftoneRegionData({1, 1, 0, 0, 8 * 256, 0}, {0}, 1, 0, false, 0);
    writer.RegionOfSize(22, 8, 2, 0, 2, 0, static_cast<uint8_t>(data[0]), data.substr(1), "", dictionary);
  }
  // End of stripe at row 3 closes the second stripe, so the page grows to 4 rows.
  writer.Segment(50, BigEndian32(3));
  writer.EndOfPage();
  return writer.Data();
}

TEST(PdxJBIG2Peers, PagesOfUnknownHeightGrowAsThePeerGrowsThem) {
  if (!orvtest::HaveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec is not installed";
  for (const auto& [kind, label] : {std::pair{TRegionKind::Generic, "generic"}, std::pair{TRegionKind::Text, "text"},
                                    std::pair{TRegionKind::Halftone, "halftone"}}) {
    const std::string stream = GrowingPageStream(kind);
    const TBitmap peer = PeerDecode(stream);
    // The peer's page must be 4 rows tall before ours is compared with it.
    EXPECT_EQ(peer.height, 4) << label;
    EXPECT_TRUE(DecodePage(stream) == peer) << label;
  }
}

}  // namespace
}  // namespace orv::pdx
