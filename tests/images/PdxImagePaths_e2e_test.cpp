// Fax images written by libtiff, decoded through the image decoder's CCITT
// path against libtiff's own decoding; the TIFF maker's files read back by
// libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GpPngCodec.h"
#include "ImageObject.h"
#include "LibtiffFax.h"
#include "PdxImageMasks.h"
#include "PdxTIFF.h"
#include "Streams.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

constexpr int kWidth = 203, kHeight = 48;
const int64_t kStride = (kWidth + 7) / 8;

// Text-like strokes, 1 for black, over a frame's black foot in the last
// rows (which a short last band reduced as if full would fade).
std::string Picture() {
  std::string rows(static_cast<size_t>(kStride * kHeight), '\0');
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if ((y % 16 < 12 && x % 9 < 6 && (x + y) % 5 == 0) || y % 16 == 0 || y >= kHeight - 3)
        rows[static_cast<size_t>(y * kStride + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return rows;
}

using TTiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;
using TFax = orvtest::TLibtiffFax;

TFax MakeFax(const std::filesystem::path& path, uint16_t compression, uint32_t group3Options) {
  return orvtest::LibtiffFax(path, Picture(), kWidth, kHeight, compression, group3Options);
}

// The decoder's one-bit grey rows (1 for white) as fax rows (1 for black).
std::string BlackRows(const TPDFSampleBitmap& bitmap) {
  std::string rows(bitmap.Pixels.size(), '\0');
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(~bitmap.Pixels[i]);
  return rows;
}

// Bits past the width of each row are padding in both.
int DifferingPixels(const std::string& a, const std::string& b, int rows) {
  int differing = 0;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto bit = [&](const std::string& s) { return (s[static_cast<size_t>(y * kStride + x / 8)] >> (7 - x % 8)) & 1; };
      differing += bit(a) != bit(b);
    }
  return differing;
}

struct TFaxCase {
  const char* name;
  uint16_t compression;
  uint32_t group3Options;
  int k;
};

const TFaxCase kFaxCases[] = {
    {"group4", COMPRESSION_CCITTFAX4, 0, -1},
    {"group3-1d", COMPRESSION_CCITTFAX3, 0, 0},
    {"group3-2d", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, 4},
};

std::string Entries(int k, int columns, int width, bool blackIs1) {
  return "/Width " + std::to_string(width) + " /Height " + std::to_string(kHeight) +
         " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /CCITTFaxDecode /DecodeParms << /K " +
         std::to_string(k) + " /Columns " + std::to_string(columns) + (blackIs1 ? " /BlackIs1 true" : "") + " >>";
}

TEST(PdxImagePathsPeers, FaxImagesDecodeLikeLibtiff) {
  TIFFSetWarningHandler(nullptr);
  const auto dir = orvtest::ScratchDir();
  for (const TFaxCase& c : kFaxCases) {
    SCOPED_TRACE(c.name);
    const TFax fax = MakeFax(dir / (std::string(c.name) + ".tif"), c.compression, c.group3Options);
    ASSERT_EQ(DifferingPixels(fax.decoded, Picture(), kHeight), 0);
    orvtest::DecodedImage image;
    ASSERT_TRUE(orvtest::DecodeImageObject(Entries(c.k, kWidth, kWidth, false), fax.raw, "", image));
    ASSERT_TRUE(image.decoder.Ready);
    ASSERT_TRUE(image.decoder.Bitmap && image.decoder.Bitmap->Layout == TPDFPixelLayout::OneBit);
    EXPECT_EQ(image.decoder.Bitmap->Width, kWidth);
    EXPECT_EQ(DifferingPixels(BlackRows(*image.decoder.Bitmap), fax.decoded, kHeight), 0);

    // BlackIs1 exchanges the colours.
    orvtest::DecodedImage swapped;
    ASSERT_TRUE(orvtest::DecodeImageObject(Entries(c.k, kWidth, kWidth, true), fax.raw, "", swapped));
    ASSERT_TRUE(swapped.decoder.Bitmap);
    EXPECT_EQ(DifferingPixels(std::string(swapped.decoder.Bitmap->Pixels.begin(), swapped.decoder.Bitmap->Pixels.end()),
                              fax.decoded, kHeight),
              0);
  }
}

// Set bits of a one-bit bitmap of libtiff's rows (1 for black), inverted
// when asked, reduced by the factors.
TPDFSampleBitmap ReducedRows(const std::string& rows, bool invert, int64_t fx, int64_t fy) {
  TPDFSampleBitmap bits{kWidth, kHeight, TPDFPixelLayout::OneBit, kStride, std::vector<uint8_t>(rows.begin(), rows.end())};
  if (invert)
    for (uint8_t& byte : bits.Pixels) byte = static_cast<uint8_t>(~byte);
  return ReduceBitmap(bits, fx, fy);
}

// A fax picture larger than its place is decoded a band at a time and
// reduced as it comes: each cell holds the share of its pixels white (a
// picture) or painted (a stencil, drawn from a PNG of those shares), as
// libtiff's rows give them. 48 rows in bands of 5 leave a short last band.
TEST(PdxImagePathsPeers, FaxPicturesLargerThanTheirPlaceAverageLibtiffsRows) {
  TIFFSetWarningHandler(nullptr);
  const auto dir = orvtest::ScratchDir();
  constexpr int64_t kFx = 4, kFy = 5;
  for (const TFaxCase& c : kFaxCases) {
    const TFax fax = MakeFax(dir / (std::string(c.name) + ".tif"), c.compression, c.group3Options);
    for (const bool stencil : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (stencil ? " stencil" : " picture"));
      std::string entries = Entries(c.k, kWidth, kWidth, false);
      if (stencil) entries.replace(entries.find("/ColorSpace /DeviceGray"), 23, "/ImageMask true");
      orvtest::DecodedImage image;
      image.decoder.TargetWidth = kWidth / kFx;
      image.decoder.TargetHeight = kHeight / kFy;
      ASSERT_TRUE(orvtest::DecodeImageObject(entries, fax.raw, "", image));
      ASSERT_TRUE(image.decoder.Ready);
      // Black is painted in a stencil, white set in a picture's bits.
      const TPDFSampleBitmap expected = ReducedRows(fax.decoded, !stencil, kFx, kFy);
      std::vector<uint8_t> got;
      if (stencil) {
        ASSERT_TRUE(image.decoder.EncodedStream);
        const std::string png = image.decoder.GetImageData();
        const auto pixels = DecodePng({reinterpret_cast<const uint8_t*>(png.data()), png.size()});
        ASSERT_TRUE(pixels);
        got = pixels->Indices;
      } else {
        ASSERT_TRUE(image.decoder.Bitmap);
        got = image.decoder.Bitmap->Pixels;
      }
      EXPECT_EQ(got, expected.Pixels);
      EXPECT_EQ(image.decoder.HeldPixels, expected.Width * expected.Height);
    }
  }
}

// Damaged two-dimensional data keeps the rows decoded before the damage and
// ends the image, not the page.
TEST(PdxImagePathsPeers, DamagedGroup3TwoDimensionalKeepsItsFirstRows) {
  TIFFSetWarningHandler(nullptr);
  const auto dir = orvtest::ScratchDir();
  const TFax fax = MakeFax(dir / "g32d.tif", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING);
  std::string damaged = fax.raw.substr(0, fax.raw.size() / 2);
  damaged += std::string(64, '\x00') + std::string(16, '\xFF');
  orvtest::DecodedImage image;
  ASSERT_TRUE(orvtest::DecodeImageObject(Entries(4, kWidth, kWidth, false), damaged, "", image));
  ASSERT_TRUE(image.decoder.Ready);
  ASSERT_TRUE(image.decoder.Bitmap);
  EXPECT_EQ(DifferingPixels(BlackRows(*image.decoder.Bitmap), fax.decoded, 8), 0);
}

// Rows /Columns wide land in a buffer of that width, however narrow /Width is.
TEST(PdxImagePathsPeers, ColumnsWiderThanTheWidthFitTheBuffer) {
  TIFFSetWarningHandler(nullptr);
  const auto dir = orvtest::ScratchDir();
  const TFax fax = MakeFax(dir / "g4.tif", COMPRESSION_CCITTFAX4, 0);
  orvtest::DecodedImage image;
  ASSERT_TRUE(orvtest::DecodeImageObject(Entries(-1, kWidth, 9, false), fax.raw, "", image));
  ASSERT_TRUE(image.decoder.Bitmap);
  EXPECT_EQ(image.decoder.Bitmap->Width, 9);
  // Each 9-pixel row is the start of the decoded row.
  const std::string rows = BlackRows(*image.decoder.Bitmap);
  for (int y = 0; y < kHeight; ++y) {
    EXPECT_EQ(rows[static_cast<size_t>(y) * 2], fax.decoded[static_cast<size_t>(y * kStride)]);
    EXPECT_EQ(rows[static_cast<size_t>(y) * 2 + 1] & '\x80', fax.decoded[static_cast<size_t>(y * kStride) + 1] & '\x80');
  }
}

// The maker's one-strip files are read by libtiff as the fax they wrap.
TEST(PdxImagePathsPeers, TiffMakerFilesReadBackThroughLibtiff) {
  TIFFSetWarningHandler(nullptr);
  const auto dir = orvtest::ScratchDir();
  for (const TFaxCase& c : kFaxCases) {
    SCOPED_TRACE(c.name);
    const TFax fax = MakeFax(dir / (std::string(c.name) + ".tif"), c.compression, c.group3Options);
    TPDFTIFFMaker maker;
    maker.Strip = fax.raw;
    maker.Width = kWidth;
    maker.Rows = kHeight;
    maker.Compression = c.k < 0 ? TTIFFCompression::Group4 : c.k == 0 ? TTIFFCompression::Group3OneD
                                                                     : TTIFFCompression::Group3TwoD;
    TMemoryStream stream;
    maker.SaveToStream(stream);
    const auto path = dir / (std::string(c.name) + "-made.tif");
    orvtest::WriteFile(path, std::string_view(reinterpret_cast<const char*>(stream.Memory()), stream.GetSize()));
    TTiffHandle tiff(TIFFOpen(path.c_str(), "r"), &TIFFClose);
    ASSERT_TRUE(tiff);
    std::string rows(static_cast<size_t>(TIFFStripSize(tiff.get())), '\0');
    ASSERT_GT(TIFFReadEncodedStrip(tiff.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())), 0);
    EXPECT_EQ(DifferingPixels(rows, fax.decoded, kHeight), 0);
  }
}

}  // namespace
}  // namespace orv::pdx
