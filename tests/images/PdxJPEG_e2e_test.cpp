// JPEG pictures made by cjpeg and ImageMagick, decoded by the DCT image
// class against djpeg's pixels.
#include "PdxJPEG.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "JpegImage.h"
#include "PnmFile.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// A picture with detail in every channel, so that a channel out of place shows.
std::string SourcePpm(int width, int height) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ppm += {static_cast<char>(x * 7 + y * 3), static_cast<char>(x * y), static_cast<char>(x + y * 11)};
  return ppm;
}

// The largest difference of a channel between the bitmap, from row top on,
// and djpeg's output.
int WorstDifference(const TBitmap& bitmap, const orvtest::PnmFile& expected, int top = 0) {
  int worst = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      const auto color = static_cast<uint32_t>(bitmap.Pixel(x, top + y));
      for (int ch = 0; ch < 3; ++ch) {
        const size_t at = (static_cast<size_t>(y) * expected.width + x) * expected.channels +
                          (expected.channels == 1 ? 0 : ch);
        const int ours = static_cast<int>(color >> (8 * ch) & 0xFF);
        worst = std::max(worst, std::abs(ours - static_cast<uint8_t>(expected.samples[at])));
      }
    }
  }
  return worst;
}

struct JpegCase {
  const char* name;
  std::vector<std::string> make;  // writes IN.ppm to OUT.jpg ({in}, {out})
  int tolerance;                  // djpeg's CMYK to RGB truncates, ours rounds
  std::vector<std::string> decode = {};  // djpeg's switches for our output
};

std::vector<std::string> Fill(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  for (auto& a : argv) {
    if (a == "{in}") a = in;
    if (a == "{out}") a = out;
  }
  return argv;
}

TEST(PdxJPEGPeers, PicturesDecodeLikeDjpeg) {
  for (const char* tool : {"cjpeg", "djpeg", "convert"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const JpegCase cases[] = {
      {"rgb", {"cjpeg", "-quality", "85", "-outfile", "{out}", "{in}"}, 0},
      // Grey output is quantised to 236 levels, dithered.
      {"grey", {"cjpeg", "-grayscale", "-outfile", "{out}", "{in}"}, 0, {"-colors", "236"}},
      {"progressive", {"cjpeg", "-progressive", "-sample", "2x2", "-outfile", "{out}", "{in}"}, 0},
      {"cmyk", {"convert", "{in}", "-colorspace", "CMYK", "{out}"}, 1},
  };
  const auto dir = orvtest::ScratchDir();
  const auto in = (dir / "source.ppm").string();
  orvtest::WriteFile(in, SourcePpm(61, 37));
  for (const JpegCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpg = (dir / (std::string(c.name) + ".jpg")).string();
    const std::string ppm = (dir / (std::string(c.name) + ".pnm")).string();
    ASSERT_EQ(orvtest::Run(Fill(c.make, in, jpg)).exitCode, 0);
    std::vector<std::string> djpeg = {"djpeg", "-pnm"};
    djpeg.insert(djpeg.end(), c.decode.begin(), c.decode.end());
    djpeg.insert(djpeg.end(), {"-outfile", ppm, jpg});
    ASSERT_EQ(orvtest::Run(djpeg).exitCode, 0);
    const orvtest::PnmFile expected = orvtest::ReadPnm(ppm);
    ASSERT_GT(expected.width, 0);

    TPDFJPEGImage image;
    TMemoryStream stream(orvtest::ReadFile(jpg));
    image.LoadFromStream(stream);
    // djpeg reads Adobe CMYK as inverted, as GetBitmap does by default.
    const TBitmap& bitmap = image.GetBitmap();
    ASSERT_EQ(bitmap.Width(), expected.width);
    ASSERT_EQ(bitmap.Height(), expected.height);
    EXPECT_LE(WorstDifference(bitmap, expected), c.tolerance);
  }
}

// 209 bytes announcing 3365 x 64257 grey pixels, most of them past the end
// of the data (the fuzz target decodes no picture this large): decoded
// whole, its top rows and its last rows are djpeg's.
TEST(PdxJPEGPeers, AShortFileAnnouncingAHugePictureDecodesLikeDjpeg) {
  if (!orvtest::HaveTool("djpeg")) GTEST_SKIP() << "djpeg missing";
  constexpr int kWidth = 3365, kHeight = 64257, kRows = 16;
  const auto file = orvtest::SourceDir() / "fuzz/regressions/PdxJPEG/huge-gray-picture-from-a-short-scan.jpg";
  TPDFJPEGImage image;
  image.LoadFromBytes(orvtest::ReadFile(file));
  const TBitmap& bitmap = image.GetBitmap();
  ASSERT_EQ(bitmap.Width(), kWidth);
  ASSERT_EQ(bitmap.Height(), kHeight);
  const std::string pgm = (orvtest::ScratchDir() / "rows.pgm").string();
  for (const int top : {0, kHeight - kRows}) {
    const std::string crop = std::to_string(kWidth) + "x" + std::to_string(kRows) + "+0+" + std::to_string(top);
    // djpeg warns of the damage (exit code 2) and writes the rows.
    orvtest::Run({"djpeg", "-crop", crop, "-pnm", "-outfile", pgm, file.string()});
    const orvtest::PnmFile expected = orvtest::ReadPnm(pgm);
    ASSERT_EQ(expected.width, kWidth);
    ASSERT_EQ(expected.height, kRows);
    // Ours is quantised to the codec's 236 grey levels (djpeg cannot crop
    // a quantised picture): a level apart at most.
    EXPECT_LE(WorstDifference(bitmap, expected, top), 1) << "rows from " << top;
  }
}

// Each option against djpeg with the matching switches, on a baseline file
// by cjpeg, a progressive one by cjpeg and a 4:2:0 one by ImageMagick.
TEST(PdxJPEGPeers, OptionsDecodeLikeDjpegsSwitches) {
  for (const char* tool : {"cjpeg", "djpeg", "convert"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const auto dir = orvtest::ScratchDir();
  const auto in = (dir / "source.ppm").string();
  orvtest::WriteFile(in, SourcePpm(123, 77));
  const std::vector<std::vector<std::string>> makers = {
      {"cjpeg", "-quality", "85", "-outfile", "{out}", "{in}"},
      {"cjpeg", "-progressive", "-outfile", "{out}", "{in}"},
      {"convert", "{in}", "-sampling-factor", "2x2", "-quality", "70", "{out}"},
  };
  struct Option {
    const char* name;
    std::vector<std::string> switches;
    void (*set)(TPDFJPEGImage&);
    bool quantised = false;  // an 8-bit picture with the codec's colour map
  };
  const Option options[] = {
      {"half", {"-scale", "1/2"}, [](TPDFJPEGImage& i) { i.SetScale(TJPEGScale::Half); }},
      {"quarter", {"-scale", "1/4"}, [](TPDFJPEGImage& i) { i.SetScale(TJPEGScale::Quarter); }},
      {"eighth", {"-scale", "1/8"}, [](TPDFJPEGImage& i) { i.SetScale(TJPEGScale::Eighth); }},
      // Grey output is quantised whatever the pixel format.
      {"grey", {"-grayscale", "-colors", "236"}, [](TPDFJPEGImage& i) { i.SetGrayscale(true); }, true},
      {"grey at speed", {"-grayscale", "-colors", "236", "-dct", "fast", "-dither", "ordered", "-onepass"},
       [](TPDFJPEGImage& i) {
         i.SetGrayscale(true);
         i.SetPerformance(TJPEGPerformance::BestSpeed);
       },
       true},
      {"8 bits", {"-colors", "236"}, [](TPDFJPEGImage& i) { i.SetPixelFormat(TJPEGPixelFormat::Bits8); }, true},
      {"speed", {"-dct", "fast", "-dither", "ordered"},
       [](TPDFJPEGImage& i) { i.SetPerformance(TJPEGPerformance::BestSpeed); }},
      {"8 bits at speed", {"-colors", "236", "-dct", "fast", "-dither", "ordered", "-onepass"},
       [](TPDFJPEGImage& i) {
         i.SetPixelFormat(TJPEGPixelFormat::Bits8);
         i.SetPerformance(TJPEGPerformance::BestSpeed);
       },
       true},
  };
  for (size_t m = 0; m < makers.size(); ++m) {
    const std::string jpg = (dir / ("made" + std::to_string(m) + ".jpg")).string();
    ASSERT_EQ(orvtest::Run(Fill(makers[m], in, jpg)).exitCode, 0);
    TPDFJPEGImage full;
    full.LoadFromBytes(orvtest::ReadFile(jpg));
    const TBitmap plain = full.GetBitmap();
    for (const Option& option : options) {
      SCOPED_TRACE(std::string(option.name) + ", file " + std::to_string(m));
      const std::string ppm = (dir / "option.pnm").string();
      std::vector<std::string> argv = {"djpeg", "-pnm"};
      argv.insert(argv.end(), option.switches.begin(), option.switches.end());
      argv.insert(argv.end(), {"-outfile", ppm, jpg});
      ASSERT_EQ(orvtest::Run(argv).exitCode, 0);
      const orvtest::PnmFile expected = orvtest::ReadPnm(ppm);
      ASSERT_GT(expected.width, 0);

      TPDFJPEGImage image;
      image.Assign(full);
      image.GetBitmap();
      option.set(image);
      EXPECT_EQ(image.GetWidth(), expected.width) << "the size before decoding";
      EXPECT_EQ(image.GetHeight(), expected.height);
      const TBitmap& bitmap = image.GetBitmap();
      ASSERT_EQ(bitmap.Width(), expected.width);
      ASSERT_EQ(bitmap.Height(), expected.height);
      EXPECT_EQ(WorstDifference(bitmap, expected), 0);
      EXPECT_EQ(bitmap.PixelFormat() == TPixelFormat::pf8bit, option.quantised);
      if (bitmap.Width() == plain.Width()) {
        EXPECT_GT(WorstDifference(plain, expected), 0) << "the option changes the picture";
      }
    }
  }
}

}  // namespace
}  // namespace orv::pdx
