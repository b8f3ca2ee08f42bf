/*
 * Encodes a generated 67 x 45 picture with cjpeg under many options, then decodes it both with
 * TovDCTStream and with djpeg, and requires the two to agree within 2 per sample byte. SetUp skips
 * every test when either tool is absent, and otherwise writes the picture to a scratch directory
 * that also holds the peer files. Other tests rewrite marker segments to check how the colour
 * transform is chosen, what truncated data gives, how frames larger than the dictionary's /Width
 * and /Height are refused, and what arithmetic coding gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "DCTStream.h"
#include "FilterTestHelpers.h"
#include "ObjectTestSupport.h"
#include "PDDictionary.h"
#include "PDFilterManager.h"
#include "PDParser.h"
#include "PDStream.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

// Holds a picture read from djpeg, whose samples are width × height × components bytes, row by
// row, with the components interleaved.
struct TPixmap {
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;
  std::string samples;
};

// A photograph-like test picture: gradients, hard edges and some noise, in
// a size that is no multiple of any MCU.
std::string MakePpm(int32_t width, int32_t height) {
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // A fixed seed makes the picture, and so every encoded file, the same on each run.
  uint32_t noise = 12345;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245 + 12345;
      // n lies in 0..23 and is added to the gradients so that the picture is not smooth.
      const int n = static_cast<int>((noise >> 16) % 24);
      // For 67 x 45 the box is x > 22 and x < 44, y > 11 and y < 33.
      const bool inBox = x > width / 3 && x < width * 2 / 3 && y > height / 4 && y < height * 3 / 4;
      // Red rises from left to right. At x = 33 it is 33 × 255 / 67 = 125 plus noise, capped at
      // 255.
      ppm.push_back(static_cast<char>(std::min(255, x * 255 / width + n)));
      ppm.push_back(static_cast<char>(inBox ? 230 : std::min(255, y * 255 / height + n)));
      // Outside the box, blue is a sine wave from 28 to 228. Together with green it gives the box
      // hard edges.
      ppm.push_back(static_cast<char>(inBox ? 20 : 128 + static_cast<int>(100 * std::sin(x * 0.3 + y * 0.2))));
    }
  }
  return ppm;
}

// Reads the P5/P6 output of djpeg.
TPixmap ReadPnm(const std::string& pnm) {
  TPixmap pixmap;
  size_t at = 0;
  // Skips whitespace and returns the next run of non-space bytes, leaving at on the byte just
  // after that run.
  auto next = [&]() {
    while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    const size_t start = at;
    while (at < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    return pnm.substr(start, at - start);
  };
  const std::string magic = next();
  // Any magic other than P6 is taken as one component, which is djpeg's P5 grayscale output.
  pixmap.components = magic == "P6" ? 3 : 1;
  pixmap.width = std::stoi(next());
  pixmap.height = std::stoi(next());
  // Reads the maximum value and drops it.
  next();
  // The samples start after the single whitespace byte that ends the header, which is where the
  // token reader stopped.
  pixmap.samples = pnm.substr(at + 1);
  return pixmap;
}

class DCTDecodeE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test needs both tools to make its reference, so without them the test is skipped
    // rather than failed.
    if (!orvtest::HaveTool("cjpeg") || !orvtest::HaveTool("djpeg")) GTEST_SKIP() << "libjpeg-turbo-progs missing";
    dir_ = orvtest::ScratchDir();
    orvtest::WriteFile(dir_ / "in.ppm", MakePpm(kWidth, kHeight));
  }

  std::string Cjpeg(const std::vector<std::string>& options) {
    // Quality 90 comes first and the case's options follow. The input file is always the last
    // argument.
    std::vector<std::string> argv = {"cjpeg", "-quality", "90"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back((dir_ / "in.ppm").string());
    const orvtest::RunResult result = orvtest::Run(argv);
    // This is EXPECT rather than ASSERT, so the output is still returned and the caller's own
    // checks show the mismatch.
    EXPECT_EQ(result.exitCode, 0);
    return result.output;
  }

  // djpeg without smoothing, which upsamples chroma by replication as the
  // decoder does, and with its floating-point transform: djpeg's integer
  // transform itself strays by 3 from that one on a few YCbCr pixels.
  // grayscale gives a YCbCr image's Y plane.
  TPixmap Djpeg(const std::string& jpeg, bool grayscale = false) {
    orvtest::WriteFile(dir_ / "peer.jpg", jpeg);
    std::vector<std::string> argv = {"djpeg", "-nosmooth", "-dct", "float", "-pnm", (dir_ / "peer.jpg").string()};
    // -grayscale goes right after the program name, ahead of the other options and the file.
    if (grayscale) argv.insert(argv.begin() + 1, "-grayscale");
    return ReadPnm(orvtest::Run(argv).output);
  }

  static std::string Decode(const std::string& jpeg, int32_t colorTransform = -1) {
    // colorTransform -1, the default, lets the file's markers decide, as
    // ColourTransformFollowsMarkersAndParameter checks. Tests also pass 0 and 1.
    TovDCTStream stream(filtertest::MemorySource(jpeg), colorTransform);
    return filtertest::ReadAll(stream);
  }

  static constexpr int32_t kWidth = 67;
  static constexpr int32_t kHeight = 45;
  std::filesystem::path dir_;
};

int MaxDifference(const std::string& a, const std::string& b) {
  int worst = 0;
  // Only the common prefix is compared, so callers check sizes separately. Two equal strings give
  // 0.
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    worst = std::max(worst, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  }
  return worst;
}

TEST_F(DCTDecodeE2eTest, CjpegFilesDecodeCloseToDjpeg) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-progressive"},
      {"-restart", "1"},
      {"-restart", "1B"},
      {"-sample", "2x2"},
      {"-sample", "2x1", "-progressive"},
      {"-sample", "1x2,2x1,1x1", "-restart", "2B"},
      {"-progressive", "-sample", "2x2", "-restart", "1"},
      {"-grayscale"},
      {"-grayscale", "-progressive"},
      {"-rgb"},
      {"-rgb", "-progressive"},
      {"-quality", "100", "-progressive"},
  };
  for (const auto& options : cases) {
    std::string name;
    // The joined options name the case in failure messages. The default case's name is empty.
    for (const std::string& o : options) name += o + " ";
    const std::string jpeg = Cjpeg(options);
    const TPixmap peer = Djpeg(jpeg);
    // The width check shows that djpeg's output was read as a picture before the sizes are
    // compared.
    ASSERT_EQ(peer.width, kWidth) << name;
    const std::string decoded = Decode(jpeg);
    ASSERT_EQ(decoded.size(), peer.samples.size()) << name;
    EXPECT_LE(MaxDifference(decoded, peer.samples), 2) << name;
  }
}

// Finds the first marker segment with this code; npos when there is none.
size_t FindSegment(const std::string& jpeg, uint8_t code) {
  // Starts past the two SOI bytes. The check i + 3 < size keeps the two length bytes readable.
  for (size_t i = 2; i + 3 < jpeg.size();) {
    // A byte other than 0xFF where a marker belongs ends the search, for example entropy data
    // reached after a scan header.
    if (static_cast<uint8_t>(jpeg[i]) != 0xFF) return std::string::npos;
    if (static_cast<uint8_t>(jpeg[i + 1]) == code) return i;
    // The big-endian length counts itself but not the marker, so a length of 0x0010 moves i by 18.
    i += 2 + (static_cast<uint8_t>(jpeg[i + 2]) << 8 | static_cast<uint8_t>(jpeg[i + 3]));
  }
  return std::string::npos;
}

TEST_F(DCTDecodeE2eTest, ColourTransformFollowsMarkersAndParameter) {
  const std::string rgb = Cjpeg({"-rgb"});
  // 0xEE is the APP14 marker, which carries the Adobe transform flag.
  const size_t adobe = FindSegment(rgb, 0xEE);
  ASSERT_NE(adobe, std::string::npos) << "cjpeg -rgb writes an Adobe marker";
  const std::string peer = Djpeg(rgb).samples;
  EXPECT_LE(MaxDifference(Decode(rgb, 1), peer), 2) << "Adobe transform 0 outranks ColorTransform 1";
  std::string bare = rgb;
  // Removes the whole APP14 segment, both the marker and its length-counted bytes, so the
  // component identifiers alone decide.
  bare.erase(adobe, 2 + (static_cast<uint8_t>(rgb[adobe + 2]) << 8 | static_cast<uint8_t>(rgb[adobe + 3])));
  EXPECT_LE(MaxDifference(Decode(bare), peer), 2) << "component identifiers R, G, B: no transform";

  // ColorTransform 0 on a JFIF image: the samples stay Y, Cb, Cr.
  const std::string jfif = Cjpeg({});
  const std::string ycc = Decode(jfif, 0);
  const std::string luma = Djpeg(jfif, true).samples;
  ASSERT_EQ(ycc.size(), luma.size() * 3);
  std::string y;
  // With ColorTransform 0 the samples are still interleaved in threes, so every third byte forms
  // the Y plane. That plane is compared with djpeg's grayscale output.
  for (size_t i = 0; i < ycc.size(); i += 3) y.push_back(ycc[i]);
  EXPECT_LE(MaxDifference(y, luma), 2);
  EXPECT_GT(MaxDifference(ycc, Djpeg(jfif).samples), 20) << "the RGB image is a different one";
}

TEST_F(DCTDecodeE2eTest, TruncatedFilesKeepWhatWasDecoded) {
  const std::string baseline = Cjpeg({"-sample", "2x2"});
  const std::string peer = Djpeg(baseline).samples;
  const std::string decoded = Decode(baseline.substr(0, baseline.size() * 6 / 10));
  // Each row is 67 × 3 = 201 bytes. With 2 x 2 sampling an MCU row is 16 lines, so the output
  // grows in steps of 3216 bytes.
  const size_t rowBytes = kWidth * 3;
  ASSERT_GT(decoded.size(), 0u);
  EXPECT_LT(decoded.size(), peer.size());
  EXPECT_EQ(decoded.size() % (16 * rowBytes), 0u) << "whole MCU rows of 16 lines";
  EXPECT_LE(MaxDifference(decoded, peer.substr(0, decoded.size())), 2);

  const std::string progressive = Cjpeg({"-progressive"});
  // Half the progressive file still gives all 67 × 45 × 3 = 9045 bytes.
  EXPECT_EQ(Decode(progressive.substr(0, progressive.size() / 2)).size(), peer.size())
      << "a progressive image is built from the scans that were read";
}

// The frame header's sizes replaced, as a damaged or hostile file gives
// sizes that are not the picture's.
std::string WithFrameSize(std::string jpeg, int32_t width, int32_t height) {
  // Walks the segments as FindSegment does, but without its 0xFF check. The check at + 9 < size
  // keeps the four size bytes in range.
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const auto marker = static_cast<uint8_t>(jpeg[at + 1]);
    if (marker == 0xC0 || marker == 0xC2) {
      // In SOF0 and SOF2 the length follows the marker at offset 2 and the precision is at offset
      // 4. Then come the height at 5..6 and the width at 7..8, each big-endian.
      jpeg[at + 5] = static_cast<char>(height >> 8);
      jpeg[at + 6] = static_cast<char>(height & 0xFF);
      jpeg[at + 7] = static_cast<char>(width >> 8);
      jpeg[at + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  }
  // When no SOF0 or SOF2 segment is found, the case fails and the file is returned unchanged.
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

// A frame decoded whole (progressive, or sequential with one component a
// scan) is held whole, so it is decoded only when it is no larger than the
// image its stream dictionary claims: the page's picture budget counts that
// size, and a few bytes of data may claim a frame of gigabytes.
TEST_F(DCTDecodeE2eTest, WholeDecodedFrameLargerThanItsImageIsRefused) {
  const std::string progressive = Cjpeg({"-progressive"});
  const std::string large = WithFrameSize(progressive, 1024, 1024);
  // A scan script of three scans, one per component, which makes a sequential file whose frame
  // must still be held whole.
  orvtest::WriteFile(dir_ / "scans.txt", "0;\n1;\n2;\n");
  const std::string threeScans = Cjpeg({"-scans", (dir_ / "scans.txt").string()});
  // Whole data of a larger frame: damaged data would end the decode early.
  orvtest::WriteFile(dir_ / "large.ppm", MakePpm(2 * kWidth, 2 * kHeight));
  const std::string largeThreeScans =
      orvtest::Run({"cjpeg", "-scans", (dir_ / "scans.txt").string(), (dir_ / "large.ppm").string()}).output;
  // Each of these files differs from a 16 x 16 claim in one dimension only, so height and width
  // are each checked on their own.
  const std::string tall = WithFrameSize(progressive, 16, 2048);
  const std::string wide = WithFrameSize(progressive, 2048, 16);
  // jpeg refers to the strings above. bytes is the expected output size, and 0 when the frame is
  // refused.
  const struct {
    const std::string& jpeg;
    const char* size;
    size_t bytes;
    const char* why;
  } cases[] = {
      {progressive, "/Width 67 /Height 45", size_t{kWidth} * kHeight * 3, "the frame the image claims"},
      {large, "/Width 67 /Height 45", 0, "a frame of 1024 x 1024 is not held for 67 x 45 pixels"},
      {large, "/W 67 /H 45", 0, "an inline image's sizes bound it the same"},
      {large, "", size_t{1024} * 1024 * 3, "a dictionary without sizes leaves the frame to decide"},
      {tall, "/Width 16 /Height 16", 0, "a frame larger in its height only"},
      {wide, "/Width 16 /Height 16", 0, "a frame larger in its width only"},
      {threeScans, "/Width 67 /Height 45", size_t{kWidth} * kHeight * 3, "baseline, one component a scan"},
      {largeThreeScans, "/Width 67 /Height 45", 0, "baseline, one component a scan, in a larger frame"},
  };
  for (const auto& c : cases) {
    // Parses /Filter /DCTDecode together with the case's sizes: full keys, the short keys of an
    // inline image, or none.
    std::unique_ptr<TovPDBaseObject> object =
        objtest::MakeParser("<< /Filter /DCTDecode " + std::string(c.size) + " >>", nullptr, false)->GetObject("", -1, -1);
    std::unique_ptr<TovPDDictionary> dictionary(static_cast<TovPDDictionary*>(object.release()));
    // The stream is built from the dictionary, so the sizes it claims bound what the DCT filter
    // will decode.
    std::unique_ptr<TovPDStream> stream = TovPDFilterManager::CreateStream(dictionary, filtertest::MemorySource(c.jpeg));
    ASSERT_TRUE(stream) << c.why;
    // A refused frame still gives a stream, one that reads as empty.
    EXPECT_EQ(filtertest::ReadAll(*stream->GetStream()).size(), c.bytes) << c.why;
  }
}

TEST_F(DCTDecodeE2eTest, ArithmeticCodingGivesAnEmptyImage) {
  // An arithmetic-coded file is not decoded. The stream reads as empty and does not fail.
  EXPECT_EQ(Decode(Cjpeg({"-arithmetic"})), "");
}

}  // namespace
}  // namespace orv
