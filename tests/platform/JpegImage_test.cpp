/*
 * Tests the JPEG codec wrapper in four ways: encode-decode round trips against a synthetic
 * gradient, rejection of broken input as EDecodeError, agreement with the libjpeg command-line
 * tools, and replay of the fuzz corpus. Encoding goes through TJPEGImage (quality, then Assign) or
 * EncodeJpeg. Decoding goes through LoadFromBytes and Rasterize, DecodeJpeg, or DecodeJpegSamples
 * for raw component bytes. The two tool tests run djpeg and cjpeg in a scratch directory and skip
 * when either tool is absent.
 */
#include "JpegImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "FuzzReplay.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv {
namespace {

TBitmap Gradient(int width, int height) {
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, (x * 255 / width) | (y * 255 / height) << 8 | 0x80 << 16);
  return bitmap;
}

// Takes the dimensions from a alone, so b must be at least as large; only the low three bytes of
// each pixel are compared, and the result is the worst single-channel difference.
int LargestChannelError(const TBitmap& a, const TBitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs((a.Pixel(x, y) >> shift & 0xFF) - (b.Pixel(x, y) >> shift & 0xFF)));
  return worst;
}

// Views the string's bytes without copying them, so the span is valid only while the string lives
// and stays unmodified.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(JpegImage, EncodeDecodeRoundTripStaysWithinTolerance) {
  struct Case {
    int quality;
    int tolerance;
    const char* why;
  };
  const Case cases[] = {{100, 8, "best quality: rounding of the colour transform only"},
                        {75, 40, "default-like quality: visible but bounded loss"}};
  TBitmap source = Gradient(40, 24);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TJPEGImage image;
    image.SetCompressionQuality(c.quality);
    // The quality must be set before Assign, because Assign is the call that encodes the bitmap.
    image.Assign(source);
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 24);
    std::unique_ptr<TBitmap> decoded = image.Rasterize();
    ASSERT_EQ(decoded->Width(), 40);
    ASSERT_EQ(decoded->Height(), 24);
    EXPECT_LE(LargestChannelError(source, *decoded), c.tolerance);
  }
}

TEST(JpegImage, HigherQualityGivesLargerFiles) {
  TBitmap source = Gradient(64, 64);
  EXPECT_GT(EncodeJpeg(source, 100).size(), EncodeJpeg(source, 10).size());
  TJPEGImage image;
  image.SetCompressionQuality(500);
  // An out-of-range quality is clamped to the top of the scale rather than rejected.
  EXPECT_EQ(image.CompressionQuality(), 100);
}

TEST(JpegImage, CodecErrorsBecomeExceptions) {
  std::vector<uint8_t> valid = EncodeJpeg(Gradient(8, 8), 90);
  // Stretch the frame header to 60000 × 60000: a file this small cannot
  // hold it, and the size crosses the pixel budget.
  std::vector<uint8_t> huge = valid;
  // Searches for the baseline frame marker; by the JPEG layout, after the two-byte length and one
  // precision byte come height and width, each two bytes big-endian, at offsets 5 to 8.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
      break;
    }
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  const Case cases[] = {
      {{}, "no data at all"},
      {{'G', 'I', 'F', '8', '9', 'a', 0, 0}, "another format"},
      {{0xFF, 0xD8}, "start marker and nothing else"},
      {std::vector<uint8_t>(valid.begin(), valid.begin() + 20), "cut inside the headers"},
      {huge, "frame larger than the pixel budget"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TJPEGImage image;
    // Both entry points must throw, and a failed load must leave the image empty, as checked just
    // below.
    EXPECT_THROW(image.LoadFromBytes(c.bytes), EDecodeError);
    EXPECT_THROW(DecodeJpeg(c.bytes), EDecodeError);
    EXPECT_EQ(image.Width(), 0);
  }
  // An empty bitmap cannot be encoded and raises the same exception type as a decode failure.
  EXPECT_THROW(EncodeJpeg(TBitmap(), 90), EDecodeError);
}

TEST(JpegImage, DataCutAfterTheHeadersStillDecodesToFullSize) {
  std::vector<uint8_t> valid = EncodeJpeg(Gradient(32, 32), 90);
  size_t scan = 0;
  while (scan + 1 < valid.size() && !(valid[scan] == 0xFF && valid[scan + 1] == 0xDA)) ++scan;
  ASSERT_LT(scan + 40, valid.size());
  std::vector<uint8_t> cut(valid.begin(), valid.begin() + static_cast<long>(scan + 40));
  TJPEGImage image;
  image.LoadFromBytes(cut);
  std::unique_ptr<TBitmap> decoded = image.Rasterize();
  EXPECT_EQ(decoded->Width(), 32);
  EXPECT_EQ(decoded->Height(), 32);
}

// The library's own command-line tools agree with what we write and read.
TEST(JpegImage, PeerToolsAgree) {
  if (!orvtest::HaveTool("djpeg") || !orvtest::HaveTool("cjpeg")) GTEST_SKIP() << "libjpeg tools missing";
  auto dir = orvtest::ScratchDir();
  TBitmap source = Gradient(24, 16);
  std::vector<uint8_t> ours = EncodeJpeg(source, 95);
  orvtest::WriteFile(dir / "ours.jpg", std::string(ours.begin(), ours.end()));
  // djpeg writes a BMP to its standard output; that output is read back as a bitmap, so its
  // decoding can be compared with ours within 2 per channel.
  auto decoded = orvtest::Run({"djpeg", "-bmp", (dir / "ours.jpg").string()});
  ASSERT_EQ(decoded.exitCode, 0);
  TBitmap theirs;
  theirs.LoadFromBytes(Bytes(decoded.output));
  EXPECT_LE(LargestChannelError(*DecodeJpeg(ours), theirs), 2);

  std::vector<uint8_t> bmp = source.SaveToBytes();
  orvtest::WriteFile(dir / "source.bmp", std::string(bmp.begin(), bmp.end()));
  // cjpeg reads our own BMP output; decoding its grayscale JPEG must give equal red, green and
  // blue at a sample pixel.
  auto grey = orvtest::Run({"cjpeg", "-grayscale", (dir / "source.bmp").string()});
  ASSERT_EQ(grey.exitCode, 0);
  std::unique_ptr<TBitmap> greyPixels = DecodeJpeg(Bytes(grey.output));
  TColor c = greyPixels->Pixel(5, 5);
  EXPECT_EQ(c & 0xFF, c >> 8 & 0xFF);
  EXPECT_EQ(c & 0xFF, c >> 16 & 0xFF);
}

// Data cut short in its scans still gives every row: those past the cut as
// the codec fills them, the same as its own tool's, whatever the samples'
// memory held before (a freed block of their size, filled with one byte).
TEST(JpegImage, DataCutShortGivesTheCodecsRowsOverMemoryThatHeldOtherBytes) {
  if (!orvtest::HaveTool("djpeg") || !orvtest::HaveTool("cjpeg")) GTEST_SKIP() << "libjpeg tools missing";
  const auto dir = orvtest::ScratchDir();
  const std::vector<uint8_t> bmp = Gradient(64, 48).SaveToBytes();
  orvtest::WriteFile(dir / "source.bmp", std::string(bmp.begin(), bmp.end()));
  struct Case {
    std::vector<std::string> options;
    int scan;
    const char* why;
  };
  // Cut a third into the scan data, or where the third scan starts.
  const Case cases[] = {{{}, 1, "baseline: the rows after the cut have no data"},
                        {{"-progressive"}, 3, "progressive: the later scans are missing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> encode = {"cjpeg", "-quality", "90"};
    encode.insert(encode.end(), c.options.begin(), c.options.end());
    encode.push_back((dir / "source.bmp").string());
    const std::string whole = orvtest::Run(encode).output;
    size_t scan = whole.find("\xFF\xDA");
    // Advances to the c.scan-th start-of-scan marker, stepping past each two-byte marker before
    // searching again.
    for (int n = 1; n < c.scan && scan != std::string::npos; ++n) scan = whole.find("\xFF\xDA", scan + 2);
    ASSERT_NE(scan, std::string::npos);
    // Baseline keeps a third of the bytes from the marker onward; for example, a marker at 600 in
    // a 3000-byte file cuts at 600 + 2400 / 3 = 1400. Progressive cuts just before the third
    // scan's marker.
    const std::string cut = whole.substr(0, c.scan == 1 ? scan + (whole.size() - scan) / 3 : scan);
    orvtest::WriteFile(dir / "cut.jpg", cut);
    // The tool warns of the premature end (exit code 2) and writes the picture.
    const auto reference = orvtest::Run({"djpeg", "-pnm", (dir / "cut.jpg").string()});
    ASSERT_EQ(reference.exitCode, 2);
    ASSERT_GT(reference.output.size(), size_t{64 * 48 * 3});
    // The PNM header comes first, so the last 64 * 48 * 3 = 9216 bytes are the RGB rows.
    const std::string pixels = reference.output.substr(reference.output.size() - 64 * 48 * 3);
    { std::vector<uint8_t> dirt(pixels.size(), 0xA5); ASSERT_EQ(dirt.back(), 0xA5); }
    const TJpegSamples samples = DecodeJpegSamples(Bytes(cut));
    ASSERT_EQ(samples.Width, 64);
    ASSERT_EQ(samples.Height, 48);
    ASSERT_EQ(samples.Components, 3);
    // A byte-for-byte match shows the rows after the cut hold djpeg's fill and no leftover 0xA5
    // bytes.
    EXPECT_TRUE(std::equal(samples.Bytes.begin(), samples.Bytes.end(), Bytes(pixels).begin(), Bytes(pixels).end()));
  }
}

}  // namespace
}  // namespace orv

// The fuzz target, its entry point renamed, replays its seeds and the inputs
// it once failed on.
#define LLVMFuzzerTestOneInput JpegImageFuzzOne
#include "../../fuzz/JpegImage_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace orv {
namespace {

TEST(JpegImage, FuzzSeedsAndRegressionsReplayWithoutFault) {
  // The result must be at least three, so a missing or empty corpus fails instead of passing with
  // nothing replayed.
  EXPECT_GE(orvtest::ReplayFuzzInputs("JpegImage", JpegImageFuzzOne), 3);
}

}  // namespace
}  // namespace orv
