/*
 * Builds random one-page JBIG2 streams with the test encoder, draws the same regions into an
 * expected page, and checks that jbig2dec and our DecodePage both decode the stream to that page.
 * Each stream holds one generic region, either MMR or arithmetic with a template and typical
 * prediction chosen from the seed. Even seeds also get a refinement of that region. MakeCase
 * produces the stream together with the expected bitmap, and PeerDecode runs jbig2dec and parses
 * its P4 PBM output. The test first requires the peer to agree with the expected page, so that a
 * later mismatch can only come from our decoder.
 */
#include "PdxJBIG2.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "Jbig2Pictures.h"
#include "Jbig2TestEncoder.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

using namespace orvtest::jbig2;

// stream is the encoded segments, page is the bitmap a correct decoder must produce, and label
// collects the seed and the chosen options for failure messages.
struct TPageCase {
  std::string stream;
  TBitmap page;
  std::string label;
};

struct TPlace {
  int32_t x, y;
};

// The modulus gives x in 0..page.width-region.width, and likewise for y, so the region always lies
// inside the page. For example, a page 50 wide and a region 20 wide give x in 0..30. The region
// must not exceed the page, which RandomRegionOf ensures.
TPlace RandomPlace(std::mt19937& random, const TBitmap& page, const TBitmap& region) {
  return {static_cast<int32_t>(random() % static_cast<uint32_t>(page.width - region.width + 1)),
          static_cast<int32_t>(random() % static_cast<uint32_t>(page.height - region.height + 1))};
}

// Width falls in 1..page.width and height in 1..page.height, so a region is never empty and always
// fits the page.
TBitmap RandomRegionOf(std::mt19937& random, const TBitmap& page) {
  return RandomPicture(random, 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(page.width)),
                       1 + static_cast<int32_t>(random() % static_cast<uint32_t>(page.height)));
}

// With replace the region overwrites its area. Otherwise its pixels are ORed onto what is already
// there.
void Draw(TBitmap& page, const TBitmap& region, TPlace at, bool replace) {
  for (int32_t y = 0; y < region.height; ++y)
    for (int32_t x = 0; x < region.width; ++x)
      page.Set(at.x + x, at.y + y, replace ? region.At(x, y) : (page.At(at.x + x, at.y + y) | region.At(x, y)));
}

// The reference with a few pixels changed, so that most of it is typical.
TBitmap Touched(std::mt19937& random, const TBitmap& reference) {
  // Each pixel is flipped with odds of one in 23.
  TBitmap target = reference;
  for (auto& pixel : target.pixels)
    if (random() % 23 == 0) pixel ^= 1;
  return target;
}

// One adaptive pixel comes from RandomAdaptivePixels. A second is added with dx and dy each in
// -4..4 (random() % 9 gives 0..8, minus 4).
TOffsets RefinementAdaptivePixels(std::mt19937& random) {
  TOffsets at = RandomAdaptivePixels(random, 1);
  at.emplace_back(static_cast<int>(random() % 9) - 4, static_cast<int>(random() % 9) - 4);
  return at;
}

// Seeds divisible by 5 give MMR. Otherwise the template is seed % 4, with typical prediction when
// seed % 3 == 0. For example, seed 6 gives template 2 with tpgdon, and seed 10 gives MMR.
void AddGenericRegion(std::mt19937& random, TSegmentWriter& writer, uint8_t type, const TBitmap& region, TPlace at,
                      uint32_t seed, std::string& label) {
  if (seed % 5 == 0) {
    label += " mmr";
    writer.Region(type, region, at.x, at.y, 0, 1, "", EncodeMMR(region));
    return;
  }
  const int templateNumber = static_cast<int>(seed % 4);
  const bool typical = seed % 3 == 0;
  // Template 0 takes four adaptive pixels and the other templates take one.
  TOffsets pixels = RandomAdaptivePixels(random, templateNumber == 0 ? 4 : 1);
  label += " template " + std::to_string(templateNumber) + (typical ? " tpgdon" : "");
  // The flags byte holds the template shifted left by one, plus 8 for typical prediction. For
  // example, template 2 with tpgdon gives 2<<1|8 = 12.
  writer.Region(type, region, at.x, at.y, 0, static_cast<uint8_t>(templateNumber << 1 | (typical ? 8 : 0)),
                AdaptiveBytes(pixels), EncodeGenericRegion(region, templateNumber, pixels, typical));
}

void AddRefinement(std::mt19937& random, TSegmentWriter& writer, const TBitmap& target, const TBitmap& reference,
                   TPlace at, std::vector<uint32_t> referred, std::string& label) {
  // The refinement flags hold the template in bit 0 and typical prediction in bit 1. Adaptive
  // bytes are written only for template 0.
  const int templateNumber = static_cast<int>(random() % 2);
  const bool typical = random() % 2 == 0;
  const TOffsets pixels = RefinementAdaptivePixels(random);
  label += " refinement " + std::to_string(templateNumber) + (typical ? " tpgron" : "");
  writer.Region(42, target, at.x, at.y, 4, static_cast<uint8_t>(templateNumber | (typical ? 2 : 0)),
                templateNumber == 0 ? AdaptiveBytes(pixels) : "",
                EncodeRefinementRegion(target, reference, templateNumber, pixels, typical), std::move(referred));
}

// Seeding the generator with the seed makes every case reproducible. Pages are 16..215 pixels wide
// and 8..127 high.
TPageCase MakeCase(uint32_t seed) {
  std::mt19937 random(seed);
  TPageCase c;
  c.label = "seed " + std::to_string(seed);
  c.page = TBitmap(16 + static_cast<int32_t>(random() % 200), 8 + static_cast<int32_t>(random() % 120));
  TSegmentWriter writer;
  writer.PageInformation(static_cast<uint32_t>(c.page.width), static_cast<uint32_t>(c.page.height), 0);
  const TBitmap region = RandomRegionOf(random, c.page);
  // Refined regions sit at the page's corner: for a region elsewhere the peer
  // reads its reference otherwise than the area under the region.
  const bool refine = seed % 2 == 0;
  const TPlace place = refine ? TPlace{0, 0} : RandomPlace(random, c.page, region);
  // The expected page is drawn right after each segment, in the same order, so it mirrors what a
  // decoder composes.
  AddGenericRegion(random, writer, 38, region, place, seed, c.label);
  Draw(c.page, region, place, false);
  if (refine) {
    const TBitmap target = Touched(random, region);
    AddRefinement(random, writer, target, region, place, {}, c.label);
    // The refinement result is drawn with replace, since the refined bitmap takes over the area of
    // the region it refines.
    Draw(c.page, target, place, true);
  }
  writer.EndOfPage();
  c.stream = writer.Data();
  return c;
}

// The page the peer decodes, from its PBM output.
TBitmap PeerDecode(const std::string& stream) {
  // The stream goes to a scratch file, and jbig2dec writes the decoded page there as a PBM file.
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "page.jb2", stream);
  orvtest::Run({"jbig2dec", "-e", "-q", "-t", "pbm", "-o", (dir / "page.pbm").string(), (dir / "page.jb2").string()});
  const std::string pbm = orvtest::ReadFile(dir / "page.pbm");
  std::istringstream header(pbm);
  std::string magic;
  int32_t width = 0, height = 0;
  // The stream extraction reads the magic, width and height as whitespace-separated tokens.
  header >> magic >> width >> height;
  TBitmap page(width, height);
  // After the height, tellg points at the single whitespace byte that ends the header, and +1
  // skips it to reach the raster.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  // PBM rows are padded to whole bytes; for example, width 17 takes 3 bytes.
  const int32_t rowBytes = (width + 7) / 8;
  // A wrong magic or a short file gives an empty bitmap, which then fails the comparison against
  // the expected page.
  if (magic != "P4" || pbm.size() < start + static_cast<size_t>(rowBytes) * height) return {};
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      page.Set(x, y, static_cast<uint8_t>(pbm[start + static_cast<size_t>(y * rowBytes + x / 8)] >> (7 - x % 8) & 1));
  return page;
}

// Bitmaps are equal when their sizes and pixel vectors are equal.
bool operator==(const TBitmap& a, const TBitmap& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

TEST(PdxJBIG2Peers, EncoderOutputDecodesAlikeUnderThePeerAndUs) {
  if (!orvtest::HaveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec is not installed";
  constexpr uint32_t kSeeds = 40;
  // Forty seeds cover MMR (multiples of 5), all four templates, and refinement on every even seed.
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const TPageCase c = MakeCase(seed);
    // The encoder is only trusted where the peer reads its output as meant.
    ASSERT_TRUE(PeerDecode(c.stream) == c.page) << c.label << ": the peer does not read the encoder's output";
    // EXPECT rather than ASSERT lets the remaining seeds run after a mismatch in our decoder.
    EXPECT_TRUE(DecodePage(c.stream) == c.page) << c.label;
  }
}

}  // namespace
}  // namespace orv::pdx
