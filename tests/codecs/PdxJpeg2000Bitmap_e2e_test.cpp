// JPEG 2000 pictures made by opj_compress, decoded by the JPEG 2000 bitmap
// against opj_decompress's component planes.
#include "PdxJpeg2000Bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// A PAM or PNM source with detail in every channel.
std::string Source(int width, int height, int channels) {
  // Four channels make a PAM (P7) with opacity, one makes a binary PGM (P5), and three make a
  // binary PPM (P6), all with 8-bit samples.
  std::string header;
  if (channels == 4)
    header = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  else
    header = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) header += static_cast<char>(x * (7 + c * 5) + y * (3 + c) + (x * y) * c);
  return header;
}

// Describes one opj_compress run: the output extension picks a JP2 file or a bare codestream, and
// `options` is appended to its command line.
struct JpxCase {
  const char* name;
  int channels;
  const char* extension;
  std::vector<std::string> options;
};

// The byte each component lands in: blue, green, red order, opacity last.
int PixelByte(int component, int channels) { return channels == 1 ? 0 : component == 3 ? 3 : 2 - component; }

TEST(PdxJpeg2000BitmapPeers, PicturesDecodeLikeOpjDecompress) {
  // Both tools must be on the path, or the test is skipped.
  for (const char* tool : {"opj_compress", "opj_decompress"})
    if (!orvtest::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  const JpxCase cases[] = {
      {"rgb-lossless", 3, "jp2", {}},
      {"rgb-lossy", 3, "j2k", {"-r", "20"}},
      {"grey-lossless", 1, "j2k", {}},
      {"grey-lossy", 1, "jp2", {"-r", "10", "-I"}},
      {"rgba", 4, "jp2", {}},
      {"rgb-tiled", 3, "jp2", {"-t", "32,32", "-r", "8"}},
  };
  const auto dir = orvtest::ScratchDir();
  const int width = 71, height = 45;
  for (const JpxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The input suffix follows the channel count so that opj_compress reads the right format.
    const std::string in = (dir / (std::string(c.name) + (c.channels == 4 ? ".pam" : c.channels == 1 ? ".pgm" : ".ppm"))).string();
    const std::string encoded = (dir / (std::string(c.name) + "." + c.extension)).string();
    const std::string raw = (dir / (std::string(c.name) + ".raw")).string();
    orvtest::WriteFile(in, Source(width, height, c.channels));
    // -n 3 asks for three resolution levels; each case's own options follow.
    std::vector<std::string> compress{"opj_compress", "-i", in, "-o", encoded, "-n", "3"};
    compress.insert(compress.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(orvtest::Run(compress).exitCode, 0);
    // The .raw output holds the component planes one after another, read below at comp * width *
    // height + i.
    ASSERT_EQ(orvtest::Run({"opj_decompress", "-i", encoded, "-o", raw}).exitCode, 0);
    const std::string planes = orvtest::ReadFile(raw);
    ASSERT_EQ(planes.size(), static_cast<size_t>(width * height * c.channels));

    TMemoryStream stream(orvtest::ReadFile(encoded));
    TJpeg2000Bitmap bitmap;
    bitmap.LoadFromStream(stream);
    // Loading must consume the whole file.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
    ASSERT_EQ(bitmap.Width, width);
    ASSERT_EQ(bitmap.Height, height);
    ASSERT_EQ(bitmap.BytesPerPixel, c.channels);
    // Counts samples that differ in any component; even lossy files must match exactly, because
    // both decoders read the same codestream.
    int differing = 0;
    for (int comp = 0; comp < c.channels; ++comp)
      for (int i = 0; i < width * height; ++i)
        differing += bitmap.Pixels[static_cast<size_t>(i * c.channels + PixelByte(comp, c.channels))] !=
                     static_cast<uint8_t>(planes[static_cast<size_t>(comp * width * height + i)]);
    EXPECT_EQ(differing, 0);
  }
}

TEST(PdxJpeg2000BitmapPeers, JP2AndItsCodestreamDecodeAlike) {
  if (!orvtest::HaveTool("opj_compress")) GTEST_SKIP() << "opj_compress missing";
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "in.ppm", Source(40, 30, 3));
  TJpeg2000Bitmap pictures[2];
  const char* extensions[] = {"jp2", "j2k"};
  for (int i = 0; i < 2; ++i) {
    const std::string out = (dir / (std::string("out.") + extensions[i])).string();
    ASSERT_EQ(orvtest::Run({"opj_compress", "-i", (dir / "in.ppm").string(), "-o", out, "-n", "3"}).exitCode, 0);
    TMemoryStream stream(orvtest::ReadFile(out));
    // The same input, saved once as a JP2 file and once as a bare codestream.
    pictures[i].LoadFromStream(stream);
  }
  // The JP2 boxes must not change the pixels.
  EXPECT_EQ(pictures[0].Pixels, pictures[1].Pixels);
}

// Smooth areas, an edge and a textured half, so that a lossy layer loses
// something in every component.
TJpeg2000Bitmap Picture(int width, int height, int bytesPerPixel) {
  TJpeg2000Bitmap bitmap;
  bitmap.Width = width;
  bitmap.Height = height;
  bitmap.BytesPerPixel = bytesPerPixel;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < bytesPerPixel; ++c)
        bitmap.Pixels.push_back(static_cast<uint8_t>(x < width / 2 ? x * 2 + c * 40 + y : (x * y * (c + 3)) % 97 + c * 50));
  return bitmap;
}

// Saved files against opj_decompress's planes: lossless gives every sample
// back; lossy at quality 80 (a ratio near 12) on this textured picture
// stays above 26 dB (28.5 dB for RGB, 30.2 dB with opacity).
TEST(PdxJpeg2000BitmapPeers, SavedFilesDecodeWithOpjDecompress) {
  if (!orvtest::HaveTool("opj_decompress")) GTEST_SKIP() << "opj_decompress missing";
  const struct {
    const char* name;
    int bytesPerPixel;
    int width, height;
    bool lossless;
  } cases[] = {
      {"rgb-lossless", 3, 90, 70, true}, {"rgba-lossless", 4, 64, 40, true}, {"grey-lossless", 1, 50, 33, true},
      {"tiny-lossless", 3, 5, 3, true},  {"rgb-lossy", 3, 90, 70, false},   {"rgba-lossy", 4, 64, 40, false},
  };
  const auto dir = orvtest::ScratchDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TJpeg2000Bitmap bitmap = Picture(c.width, c.height, c.bytesPerPixel);
    bitmap.Lossless = c.lossless;
    TMemoryStream saved;
    bitmap.SaveToStream(saved);
    const std::string jp2 = (dir / (std::string(c.name) + ".jp2")).string();
    const std::string raw = (dir / (std::string(c.name) + ".raw")).string();
    orvtest::WriteFile(jp2, saved.ToString());
    ASSERT_EQ(orvtest::Run({"opj_decompress", "-i", jp2, "-o", raw}).exitCode, 0);
    const std::string planes = orvtest::ReadFile(raw);
    // Grey and RGB saves both decode to three planes, so a grey pixel's single byte is compared
    // against each of the three.
    const int components = c.bytesPerPixel == 4 ? 4 : 3;
    const int size = c.width * c.height;
    ASSERT_EQ(planes.size(), static_cast<size_t>(size * components));
    double squares = 0;
    for (int comp = 0; comp < components; ++comp) {
      for (int i = 0; i < size; ++i) {
        const int byte = c.bytesPerPixel == 1 ? 0 : PixelByte(comp, c.bytesPerPixel);
        const int difference = bitmap.Pixels[static_cast<size_t>(i * c.bytesPerPixel + byte)] -
                               static_cast<uint8_t>(planes[static_cast<size_t>(comp * size + i)]);
        squares += difference * difference;
      }
    }
    // Mean of the squared sample differences over every compared sample.
    const double mse = squares / (size * components);
    if (c.lossless) {
      EXPECT_EQ(mse, 0);
    } else {
      // PSNR for 8-bit samples; for example an mse of 16 gives about 36.1 dB.
      const double psnr = 10 * std::log10(255.0 * 255.0 / mse);
      std::cout << c.name << ": " << saved.GetSize() << " bytes, PSNR " << psnr << " dB\n";
      EXPECT_GT(psnr, 26);
      // The saved size must be under a quarter of the raw sample count, a ratio better than 4 to
      // 1.
      EXPECT_LT(saved.GetSize(), size * components / 4) << "the rate compresses";
    }
  }
}

}  // namespace
}  // namespace orv::pdx
