/*
 * Checks the CCITT decoder against a peer encoder. Synthetic pictures are written as uncompressed
 * TIFFs and re-encoded by the tiffcp tool in every coding and fill order. The stored strips are
 * read back with libtiff. Each one must decode to the source rows and to what libtiff itself
 * decodes. The test is skipped when tiffcp is missing.
 */
#include "PdxCCITT.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

// A one-bit picture as packed rows, 1 for black (the fax convention).
struct TPicture {
  std::string name;
  int32_t width = 0, height = 0;
  std::string rows;
  // Rounds up to whole bytes; a width of 203 gives 26.
  int64_t RowBytes() const { return (width + 7) / 8; }
};

TPicture Draw(std::string name, int32_t width, int32_t height, const std::function<bool(int, int)>& black) {
  TPicture picture{std::move(name), width, height, {}};
  picture.rows.assign(static_cast<size_t>(picture.RowBytes() * height), '\0');
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (black(x, y)) picture.rows[static_cast<size_t>(y * picture.RowBytes() + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
  return picture;
}

std::vector<TPicture> Pictures() {
  std::mt19937 random(20261213);
  // Sized for the widest picture and always read with a stride of 2561, so narrower pictures take
  // the left columns of the same noise.
  std::vector<uint8_t> noise(2561 * 64);
  for (auto& v : noise) v = static_cast<uint8_t>(random() & 1);
  // Text-like: short strokes on a white page, rows of "glyphs" 12 pixels high.
  const auto text = [](int x, int y) {
    const int line = y % 16, cell = x % 9;
    // Blank gaps separate the glyph cells: 4 rows of every 16 and 3 columns of every 9. A
    // position-dependent test blanks one cell in five.
    return line < 12 && cell < 6 && ((x / 9 * 7 + y / 16 * 3) % 5 != 0) && (line == 0 || cell == 0 || (x + line) % 5 == 0);
  };
  std::vector<TPicture> pictures;
  // Widths 203 and 2561 leave a partly used last byte in each row, and width 1 leaves a single
  // pixel per row.
  for (int32_t width : {1, 203, 2561}) {
    const std::string w = std::to_string(width);
    pictures.push_back(Draw("random" + w, width, 64, [&](int x, int y) { return noise[static_cast<size_t>(y * 2561 + x)] != 0; }));
    pictures.push_back(Draw("text" + w, width, 64, text));
    pictures.push_back(Draw("white" + w, width, 20, [](int, int) { return false; }));
    pictures.push_back(Draw("black" + w, width, 20, [](int, int) { return true; }));
    pictures.push_back(Draw("checker" + w, width, 20, [](int x, int y) { return (x + y) % 2 == 1; }));
  }
  // Runs of 1792 pixels and more of both colours, shifting from row to row.
  pictures.push_back(Draw("longruns", 2561, 40, [](int x, int y) { return (x + 37 * y) % 4000 >= 1900; }));
  return pictures;
}

using TTiffHandle = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

TTiffHandle OpenTiff(const std::filesystem::path& path, const char* mode) {
  return TTiffHandle(TIFFOpen(path.c_str(), mode), &TIFFClose);
}

// The ASSERTs end only this function, so the caller continues after a failure that gtest has
// recorded.
void WriteUncompressed(const TPicture& picture, const std::filesystem::path& path) {
  TTiffHandle tiff = OpenTiff(path, "w");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.width));
  TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.height));
  TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(picture.height));
  std::string rows = picture.rows;
  ASSERT_GE(TIFFWriteEncodedStrip(tiff.get(), 0, rows.data(), static_cast<tmsize_t>(rows.size())), 0);
}

struct TFaxStrip {
  std::string raw;      // the encoded strip as stored
  std::string decoded;  // libtiff's own decoding of it
  TFillOrder fillOrder = TFillOrder::MostSignificantFirst;
};

// The fill order is read so the decoder takes bits in the order tiffcp wrote them; a missing tag
// reads as MSB first.
TFaxStrip ReadStrip(const std::filesystem::path& path) {
  TFaxStrip strip;
  TTiffHandle tiff = OpenTiff(path, "r");
  if (!tiff) return strip;
  uint16_t fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_FILLORDER, &fillOrder);
  if (fillOrder == FILLORDER_LSB2MSB) strip.fillOrder = TFillOrder::LeastSignificantFirst;
  strip.raw.resize(static_cast<size_t>(TIFFRawStripSize(tiff.get(), 0)));
  // A negative read result leaves raw empty.
  strip.raw.resize(static_cast<size_t>(std::max<tmsize_t>(
      TIFFReadRawStrip(tiff.get(), 0, strip.raw.data(), static_cast<tmsize_t>(strip.raw.size())), 0)));
  strip.decoded.resize(static_cast<size_t>(TIFFStripSize(tiff.get())));
  TIFFReadEncodedStrip(tiff.get(), 0, strip.decoded.data(), static_cast<tmsize_t>(strip.decoded.size()));
  return strip;
}

enum class TCoding { G3OneD, G3TwoD, G4 };

struct TEncoding {
  const char* option;
  TCoding coding;
};

// Only the Group 4 path reports a result checked here; the Group 3 calls are not checked.
std::string DecodeStrip(const TFaxStrip& strip, TCoding coding, const TPicture& picture) {
  std::string rows(picture.rows.size(), '\0');
  TPdxCCITTDecoder decoder(picture.width, picture.height, strip.fillOrder, false);
  if (coding == TCoding::G3OneD) decoder.DecodeG3OneD(rows, strip.raw);
  if (coding == TCoding::G3TwoD) decoder.DecodeG3TwoD(rows, strip.raw);
  if (coding == TCoding::G4) {
    EXPECT_TRUE(decoder.DecodeG4(rows, strip.raw)) << picture.name;
  }
  return rows;
}

TEST(PdxCCITTPeers, StreamsFromTheTiffToolsDecodeToTheirSource) {
  if (!orvtest::HaveTool("tiffcp")) GTEST_SKIP() << "tiffcp is not installed";
  TIFFSetWarningHandler(nullptr);
  const std::vector<TEncoding> encodings = {
      {"g4", TCoding::G4}, {"g3:1d", TCoding::G3OneD}, {"g3:2d", TCoding::G3TwoD}, {"g3:2d:fill", TCoding::G3TwoD}};
  const std::filesystem::path dir = orvtest::ScratchDir();
  int compared = 0;
  for (const TPicture& picture : Pictures()) {
    const auto source = dir / (picture.name + ".tif");
    WriteUncompressed(picture, source);
    for (const TEncoding& encoding : encodings) {
      for (const char* fill : {"msb2lsb", "lsb2msb"}) {
        const std::string label = picture.name + " " + encoding.option + " " + fill;
        const auto encoded = dir / "encoded.tif";
        // Setting -r to the picture height keeps the whole image in one strip, which ReadStrip
        // reads as strip 0.
        const auto run = orvtest::Run({"tiffcp", "-c", encoding.option, "-f", fill, "-r",
                                       std::to_string(picture.height), source.string(), encoded.string()});
        ASSERT_EQ(run.exitCode, 0) << label;
        const TFaxStrip strip = ReadStrip(encoded);
        const std::string ours = DecodeStrip(strip, encoding.coding, picture);
        EXPECT_EQ(ours, picture.rows) << label;
        EXPECT_EQ(ours, strip.decoded) << label << ": libtiff reads it otherwise";
        ++compared;
      }
    }
  }
  // 16 pictures, 4 encodings and 2 fill orders.
  EXPECT_EQ(compared, 16 * 8);
}

}  // namespace
}  // namespace orv::pdx
