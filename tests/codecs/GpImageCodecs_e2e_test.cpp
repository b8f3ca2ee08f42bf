// The image codecs against ImageMagick's reading of files it wrote.
#include <gtest/gtest.h>

#include "GpPngCodec.h"
#include "GpTiffCodec.h"
#include "PeerImages.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// Views the string's bytes as the unsigned span the decoders take. The span borrows the string, so
// it is valid only while that string lives.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// ImageMagick arguments for a 13 × 11 swirled red-blue gradient, so colours vary along both rows
// and columns. Each case appends its own options after these.
const std::vector<std::string> kPicture{"-size", "13x11", "gradient:red-blue", "-swirl", "120"};

// One PNG case: the options appended to the picture, the output format prefix given to the tool,
// the pixel kind the decoder must report, and the label printed on failure.
struct TPeerCase {
  std::vector<std::string> options;
  std::string format;
  TGpPixelKind kind;
  const char* why;
};

// In each case the tool writes a PNG and DecodePng decodes it. CountDifferentPixels, given 1, must
// then find no pixel that differs from the tool's own reading of the same file.
TEST(GpPngCodec, DecodesEveryColourTypeAsTheImageToolReadsIt) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  // The expected kinds show that grey files decode as Rgb, grey with alpha decodes as Argb, and
  // palette files stay Indexed.
  const std::vector<TPeerCase> cases{
      {{}, "PNG24", TGpPixelKind::Rgb, "8-bit RGB"},
      {{"-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", "+channel"}, "PNG32", TGpPixelKind::Argb,
       "8-bit RGBA"},
      {{}, "PNG48", TGpPixelKind::Rgb, "16-bit RGB"},
      {{"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"}, "PNG64", TGpPixelKind::Argb, "16-bit RGBA"},
      {{"-colors", "12"}, "PNG8", TGpPixelKind::Indexed, "8-bit palette"},
      {{"-fuzz", "20%", "-transparent", "red"}, "PNG8", TGpPixelKind::Indexed, "palette with tRNS"},
      {{"-colorspace", "gray", "-define", "png:color-type=0", "-define", "png:bit-depth=16"}, "PNG",
       TGpPixelKind::Rgb, "16-bit grey"},
      {{"-colorspace", "gray", "-threshold", "50%", "-define", "png:color-type=0", "-define", "png:bit-depth=1"},
       "PNG", TGpPixelKind::Rgb, "1-bit grey"},
      {{"-colorspace", "gray", "-posterize", "4", "-define", "png:color-type=0", "-define", "png:bit-depth=2"},
       "PNG", TGpPixelKind::Rgb, "2-bit grey"},
      {{"-colorspace", "gray", "-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel", "-define",
        "png:color-type=4"},
       "PNG", TGpPixelKind::Argb, "grey with alpha"},
      {{"-interlace", "PNG"}, "PNG24", TGpPixelKind::Rgb, "Adam7 interlaced"},
      {{"-interlace", "PNG", "-colors", "5"}, "PNG8", TGpPixelKind::Indexed, "interlaced palette"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets a numbered scratch name, so ConvertPixels rereads exactly the file that was
    // just written.
    const auto path = orvtest::ScratchDir() / ("peer" + std::to_string(n++) + ".png");
    std::vector<std::string> args = kPicture;
    args.insert(args.end(), c.options.begin(), c.options.end());
    const std::string file = orvtest::MakeWithConvert(args, path, c.format);
    // An ASSERT inside the loop ends the whole test at the first case that the tool or the decoder
    // cannot handle.
    ASSERT_FALSE(file.empty()) << c.why;
    const auto decoded = DecodePng(Bytes(file));
    ASSERT_TRUE(decoded) << c.why;
    EXPECT_EQ(decoded->Kind, c.kind) << c.why;
    EXPECT_EQ(decoded->Width, 13) << c.why;
    // 16-bit samples keep their high byte where the tool rounds.
    EXPECT_EQ(orvtest::CountDifferentPixels(orvtest::ConvertPixels(path), *decoded, 1), 0) << c.why;
  }
}

// Runs the same peer check for TIFF, on a 37 × 9 picture. The two fax cases first reduce it to one
// bit with -monochrome. Kind and Width are not checked here, only the pixels.
TEST(GpTiffCodec, DecodesCompressionsAsTheImageToolReadsThem) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases{
      {{"-compress", "LZW"}, "LZW RGB"},
      {{"-compress", "Zip", "-alpha", "set", "-channel", "A", "-fx", "0.5+i/w/2", "+channel"}, "Deflate RGBA"},
      {{"-monochrome", "-compress", "Group4"}, "CCITT group 4 fax"},
      {{"-monochrome", "-compress", "Fax"}, "CCITT group 3 fax"},
      {{"-colorspace", "gray", "-compress", "RLE"}, "PackBits grey"},
  };
  int n = 0;
  for (const auto& [options, why] : cases) {
    const auto path = orvtest::ScratchDir() / ("peer" + std::to_string(n++) + ".tif");
    std::vector<std::string> args{"-size", "37x9", "gradient:red-blue", "-swirl", "120", "-depth", "8"};
    args.insert(args.end(), options.begin(), options.end());
    const std::string file = orvtest::MakeWithConvert(args, path);
    ASSERT_FALSE(file.empty()) << why;
    const auto decoded = DecodeTiff(Bytes(file));
    ASSERT_TRUE(decoded) << why;
    EXPECT_EQ(orvtest::CountDifferentPixels(orvtest::ConvertPixels(path), *decoded, 1), 0) << why;
  }
}

}  // namespace
}  // namespace orv::pdx
