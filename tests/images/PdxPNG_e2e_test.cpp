/*
 * Checks TPNGReader on interlaced PNG files made by ImageMagick. After LoadFromStream, the
 * inflated ColorPlane and AlphaPlane must equal ImageMagick's raw most-significant-byte-first
 * sample dumps of the same file. Each file is read once without and once with the 8-bit reduction
 * flags. Tool runs a command, records a failure on a nonzero exit and returns its output.
 * HighBytes gives the expected planes after a reduction from 16 bits.
 */
#include "PdxPNG.h"

#include <gtest/gtest.h>

#include "PdxFlate.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

std::string Tool(const std::vector<std::string>& argv) {
  const auto run = orvtest::Run(argv);
  EXPECT_EQ(run.exitCode, 0) << argv.front();
  return run.output;
}

// Keeps the first byte of each two-byte sample, which is the high byte in MSB order; for example,
// 12 34 56 78 becomes 12 56.
std::string HighBytes(const std::string& wide) {
  std::string out;
  for (size_t i = 0; i < wide.size(); i += 2) out += wide[i];
  return out;
}

// Interlaced files of another maker, split into planes and compared with the
// maker's own raw samples.
TEST(PdxPNGE2e, InterlacedFilesSplitIntoTheMakersSamples) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  const auto dir = orvtest::ScratchDir();
  const std::string interlaced = "-interlace";
  struct Row {
    // The last element of make is a prefix joined directly onto the output path, either a format
    // prefix such as PNG64: or nothing.
    std::vector<std::string> make;  // the file is appended
    std::string colorRaw;           // ImageMagick's raw colour format
    std::string depth;
    bool alpha;
    const char* why;
  } rows[] = {
      {{"-size", "13x7", "gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth",
        "16", interlaced, "PNG", "PNG64:"},
       "rgb", "16", true, "16-bit RGBA"},
      {{"-size", "13x7", "gradient:white-black", "-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx",
        "j/h", "+channel", interlaced, "PNG", "-define", "png:color-type=4", ""},
       "gray", "16", true, "16-bit grey and alpha"},
      {{"-size", "13x7", "pattern:checkerboard", "-colorspace", "gray", "-depth", "1", interlaced, "PNG", "-define",
        "png:color-type=0", "-define", "png:bit-depth=1", ""},
       "gray", "1", false, "1-bit grey moved bit by bit"},
  };
  for (const auto& row : rows) {
    const std::string file = (dir / "in.png").string();
    std::vector<std::string> argv{"convert"};
    argv.insert(argv.end(), row.make.begin(), row.make.end() - 1);
    argv.push_back(row.make.back() + file);
    ASSERT_EQ(orvtest::Run(argv).exitCode, 0) << row.why;
    const std::string color =
        Tool({"convert", file, "-depth", row.depth, "-endian", "MSB", row.colorRaw + ":-"});
    const std::string alpha =
        row.alpha ? Tool({"convert", file, "-alpha", "extract", "-depth", row.depth, "-endian", "MSB", "gray:-"}) : "";
    for (const bool reduce : {false, true}) {
      TMemoryStream stream(orvtest::ReadFile(file));
      TPNGReader png;
      png.ReduceColorTo8Bit = png.ReduceAlphaTo8Bit = reduce;
      png.LoadFromStream(stream);
      ASSERT_EQ(png.InterlaceMethod, 1) << row.why;
      // Only 16-bit files are halved by the reduction; the 1-bit file keeps its samples.
      const bool halve = reduce && row.depth == "16";
      EXPECT_EQ(InflateString(png.ColorPlane), halve ? HighBytes(color) : color) << row.why << " reduce " << reduce;
      EXPECT_EQ(InflateString(png.AlphaPlane), halve ? HighBytes(alpha) : alpha) << row.why << " reduce " << reduce;
      // After halving, the reported depth is 8; otherwise it is the depth the file was made with.
      EXPECT_EQ(png.ColorDepth, halve ? 8u : std::stoul(row.depth)) << row.why;
    }
  }
}

}  // namespace
}  // namespace orv::pdx
