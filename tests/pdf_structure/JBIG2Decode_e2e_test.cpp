#include "JBIG2Decode.h"

#include <gtest/gtest.h>

#include "FaxFixture.h"
#include "Limits.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Big-endian 32-bit numbers, as JBIG2 writes them.
std::string Words(std::initializer_list<uint32_t> values) {
  std::string out;
  for (uint32_t v : values) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
  }
  return out;
}

// A JBIG2 segment (T.88 7.2) with no referred-to segments.
std::string Segment(uint32_t number, uint8_t type, uint8_t page, const std::string& data) {
  std::string out = Words({number});
  out.push_back(static_cast<char>(type));
  out.push_back('\0');
  out.push_back(static_cast<char>(page));
  return out + Words({static_cast<uint32_t>(data.size())}) + data;
}

// An embedded page stream: page information, one immediate lossless generic
// region coded with MMR (the T.6 strip), end of page.
std::string MmrPage(const faxtest::TBilevelImage& image, const std::string& t6) {
  const auto width = static_cast<uint32_t>(image.width);
  const auto height = static_cast<uint32_t>(image.height);
  // Size, resolution unknown, flags, no striping.
  const std::string info = Words({width, height, 0, 0}) + std::string("\0\0\0", 3);
  // Size, position, combination operator OR, then the MMR flag.
  const std::string region = Words({width, height, 0, 0}) + std::string("\0\1", 2);
  return Segment(0, 48, 1, info) + Segment(1, 39, 1, region + t6) + Segment(2, 49, 1, "");
}

// Global segments: one comment extension (T.88 7.4.15), page 0.
std::string CommentGlobals() {
  return Segment(0, 62, 0, Words({0x20000000}) + std::string("Title\0test page\0\0", 17));
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string Bits(const TovMonoBitmap& bitmap) { return std::string(bitmap.bits.begin(), bitmap.bits.end()); }

class JBIG2DecodeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!orvtest::HaveTool("tiffcp")) GTEST_SKIP() << "tiffcp not installed";
  }
};

TEST_F(JBIG2DecodeE2eTest, MmrPagesDecodeToTheirSource) {
  for (faxtest::TPattern pattern : {faxtest::TPattern::Text, faxtest::TPattern::Random}) {
    for (int32_t width : {1, 203, 2561}) {
      const faxtest::TBilevelImage image = faxtest::MakeImage(pattern, width, 29);
      const std::string expected(image.bits.begin(), image.bits.end());
      const std::string page = MmrPage(image, faxtest::EncodeWithTiffcp(image, "g4").data);
      const std::string why = std::string(faxtest::PatternName(pattern)) + " width " + std::to_string(width);

      TovJBIG2Decode decoder;
      const std::optional<TovMonoBitmap> plain = decoder.Decode(Bytes(page), true);
      ASSERT_TRUE(plain.has_value()) << why;
      EXPECT_EQ(decoder.GetWidth(), width);
      EXPECT_EQ(decoder.GetHeight(), image.height);
      EXPECT_TRUE(Bits(*plain) == expected) << why;

      const std::optional<TovMonoBitmap> global = decoder.DecodeWithGlobals(Bytes(page), Bytes(CommentGlobals()), true);
      ASSERT_TRUE(global.has_value()) << why << " with globals";
      EXPECT_TRUE(Bits(*global) == expected) << why << " with globals";
    }
  }
}

TEST_F(JBIG2DecodeE2eTest, AgreesWithTheJbig2decProgram) {
  if (!orvtest::HaveTool("jbig2dec")) GTEST_SKIP() << "jbig2dec not installed";
  const faxtest::TBilevelImage image = faxtest::MakeImage(faxtest::TPattern::Text, 203, 40);
  const std::string page = MmrPage(image, faxtest::EncodeWithTiffcp(image, "g4").data);
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "globals.jb2", CommentGlobals());
  orvtest::WriteFile(dir / "page.jb2", page);
  const orvtest::RunResult peer = orvtest::Run({"jbig2dec", "-q", "-e", "-t", "pbm", "-o", "-",
                                                (dir / "globals.jb2").string(), (dir / "page.jb2").string()});
  ASSERT_EQ(peer.exitCode, 0);
  const std::string header = "P4\n203 40\n";
  ASSERT_EQ(peer.output.compare(0, header.size(), header), 0);
  TovJBIG2Decode decoder;
  const auto bitmap = decoder.DecodeWithGlobals(Bytes(page), Bytes(CommentGlobals()), true);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_TRUE(Bits(*bitmap) == peer.output.substr(header.size()));
}

TEST_F(JBIG2DecodeE2eTest, PolarityChoosesThePalette) {
  const faxtest::TBilevelImage image = faxtest::MakeImage(faxtest::TPattern::Checkerboard, 16, 4);
  const std::string page = MmrPage(image, faxtest::EncodeWithTiffcp(image, "g4").data);
  TovJBIG2Decode decoder;
  const auto normal = decoder.Decode(Bytes(page), true);
  const auto inverted = decoder.Decode(Bytes(page), false);
  ASSERT_TRUE(normal && inverted);
  EXPECT_EQ(normal->palette, (std::array<uint8_t, 2>{255, 0})) << "a 1 bit is black";
  EXPECT_EQ(inverted->palette, (std::array<uint8_t, 2>{0, 255})) << "Decode [1 0]: a 1 bit is white";
  EXPECT_EQ(normal->bits, inverted->bits);
}

// jbig2dec allocates the page its page information claims before any data
// fills it: a decode holds no more than the image's budget, so a few bytes
// claiming a page far larger than the image's dictionary allocate nothing
// of it, while a page that large decodes under a budget that counts it.
TEST(JBIG2DecodeBudget, PageLargerThanTheBudgetIsRefusedBeforeItIsAllocated) {
  const std::string page = Segment(0, 48, 1, Words({16000, 11000, 0, 0}) + std::string("\0\0\0", 3)) +
                           Segment(1, 49, 1, "");
  const struct {
    uint64_t claimedPixels;
    int32_t width;
    const char* why;
  } cases[] = {
      {8 * 8, 0, "an 8 x 8 image does not pay for a 16000 x 11000 page"},
      {16000 * 11000, 16000, "an image of the page's size does"},
  };
  for (const auto& c : cases) {
    TovJBIG2Decode decoder(limits::Jbig2HeldBytes(c.claimedPixels));
    const std::optional<TovMonoBitmap> bitmap = decoder.Decode(Bytes(page), true);
    EXPECT_EQ(bitmap ? bitmap->width : 0, c.width) << c.why;
  }
}

}  // namespace
}  // namespace orv
