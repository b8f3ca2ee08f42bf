/*
 * Checks the picture and stream helpers the RTF writer relies on, using fixed-seed noise bitmaps.
 * PNGs are split into chunks with test helpers and their image data inflated, so raw bytes can be
 * compared with the bitmap's pixels. DecodedPng reads the writer's PNG back to colours without
 * PNGToBitmap. The round-trip test then needs PNGToBitmap to give the same pixels and a second
 * write to give the same bytes. WMF headers are checked by rebuilding the whole metafile and
 * comparing its size fields.
 */
#include "ovRTFUtils.h"

#include <gtest/gtest.h>

#include <random>

#include "Bitmap.h"
#include "JpegImage.h"
#include "PngChunks.h"

namespace orv {
namespace {

using orvtest::Inflate;
using orvtest::ReadPngChunks;

TBitmap Noise(int width, int height) {
  // The fixed seed makes each call of the same size return the same pixels, and only the low 24
  // bits are kept as a colour.
  std::mt19937 engine(7);
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, static_cast<TColor>(engine() & 0xFFFFFF));
  return bitmap;
}

TEST(RTFUtils, OneWhitePixelPng) {
  std::vector<uint8_t> png = BitmapToPNG(TBitmap(1, 1), clNone);
  std::vector<orvtest::PngChunk> chunks = ReadPngChunks(png);
  // One pixel gives exactly four chunks: header, transparency, one data chunk and end.
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  // Width and height are 1 as big-endian 32-bit values, followed by depth 8 and colour type 2,
  // truecolour.
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "tRNS");
  // Even with clNone a transparency chunk is written, with each of its three 16-bit samples set to
  // 255.
  EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(chunks[2].type, "IDAT");
  // The data is one filter byte 0, then the new bitmap's pixel as 255 for red, green and blue.
  EXPECT_EQ(Inflate(chunks[2].data), (std::vector<uint8_t>{0, 255, 255, 255}));
  EXPECT_EQ(chunks[3].type, "IEND");
  EXPECT_TRUE(chunks[3].data.empty());
  for (const auto& chunk : chunks) EXPECT_EQ(chunk.crc, orvtest::ChunkCrc(chunk)) << chunk.type;
}

TEST(RTFUtils, PngRowsAreRedGreenBlueFromTheTopAndTransparentColourIsItsLowBytes) {
  TBitmap bitmap(2, 2);
  bitmap.SetPixel(0, 0, 0x00332211);  // red 0x11, green 0x22, blue 0x33
  bitmap.SetPixel(1, 1, clBlack);
  std::vector<orvtest::PngChunk> chunks = ReadPngChunks(BitmapToPNG(bitmap, 0x00CCBBAA));
  // Transparent 0x00CCBBAA gives red 0xAA, green 0xBB and blue 0xCC, each as a 16-bit sample with
  // a zero high byte.
  EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 0xAA, 0, 0xBB, 0, 0xCC}));
  EXPECT_EQ(Inflate(chunks[2].data),
            (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0}));
}

TEST(RTFUtils, LargePngSplitsIdatIntoChunksOf10240) {
  // Each row is 100 pixels of 3 bytes plus a filter byte, so 301 bytes, and 30100 for 100 rows.
  TBitmap bitmap = Noise(100, 100);  // 30100 raw bytes that do not compress
  std::vector<orvtest::PngChunk> chunks = ReadPngChunks(BitmapToPNG(bitmap, clNone));
  std::vector<uint8_t> compressed;
  std::vector<size_t> sizes;
  for (const auto& chunk : chunks) {
    EXPECT_EQ(chunk.crc, orvtest::ChunkCrc(chunk)) << chunk.type;
    if (chunk.type != "IDAT") continue;
    sizes.push_back(chunk.data.size());
    compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
  }
  ASSERT_GE(sizes.size(), 3u);
  // Every IDAT chunk but the last holds exactly 10240 bytes, and the last holds the remainder.
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 10240u);
  EXPECT_EQ(sizes.back(), compressed.size() % 10240);
  std::vector<uint8_t> raw = Inflate(compressed);
  ASSERT_EQ(raw.size(), 100u * 301);
  EXPECT_EQ(raw[301 * 42], 0);  // filter byte of row 42
  TColor pixel = bitmap.Pixel(5, 42);
  // Pixel x 5 starts 1 + 15 bytes into its row, so that byte is its red, the TColor low byte, and
  // byte 17 is its blue.
  EXPECT_EQ(raw[301 * 42 + 1 + 15], pixel & 0xFF);
  EXPECT_EQ(raw[301 * 42 + 1 + 17], pixel >> 16 & 0xFF);
}

// The colour of each pixel as a PNG reader sees it (0x00BBGGRR), with a
// clear pixel as clNone; only what BitmapToPNG writes: depth 8 truecolour or
// an indexed picture of 1, 4 or 8 bits, filter None.
std::vector<TColor> DecodedPng(std::span<const uint8_t> png) {
  std::vector<orvtest::PngChunk> chunks = ReadPngChunks(png);
  const std::vector<uint8_t>& header = chunks.at(0).data;
  // Reads a big-endian 32-bit field of the header chunk.
  const auto big32 = [&header](size_t at) {
    return size_t{header[at]} << 24 | size_t{header[at + 1]} << 16 | size_t{header[at + 2]} << 8 | header[at + 3];
  };
  const size_t width = big32(0), height = big32(4), depth = header[8];
  const bool indexed = header[9] == 3;
  std::vector<uint8_t> palette, alpha, compressed;
  for (const auto& chunk : chunks) {
    if (chunk.type == "PLTE") palette = chunk.data;
    if (chunk.type == "tRNS") alpha = chunk.data;
    if (chunk.type == "IDAT") compressed.insert(compressed.end(), chunk.data.begin(), chunk.data.end());
  }
  const std::vector<uint8_t> raw = Inflate(compressed);
  // Indexed rows pack depth bits per pixel, rounded up to whole bytes: 13 pixels at 4 bits take 7
  // bytes, 8 with the filter byte. Truecolour rows take 3 bytes a pixel.
  const size_t rowBytes = 1 + (indexed ? (width * depth + 7) / 8 : width * 3);
  EXPECT_EQ(raw.size(), rowBytes * height);
  std::vector<TColor> pixels;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* row = &raw.at(y * rowBytes + 1);
    for (size_t x = 0; x < width; ++x) {
      const uint8_t* rgb = row + 3 * x;
      // A truecolour pixel is clear when it matches the low bytes of the three transparency
      // samples.
      bool clear = !indexed && rgb[0] == alpha[1] && rgb[1] == alpha[3] && rgb[2] == alpha[5];
      if (indexed) {
        const size_t bit = x * depth;
        // Pixels fill each byte from the high bits down. At depth 4, x 3 starts at bit 12, so it
        // is byte 1 shifted right by 8 - 4 - 4 = 0 and masked with 15.
        const size_t index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
        rgb = &palette.at(3 * index);
        // An index is clear only if the transparency chunk has an entry for it and that entry is
        // 0.
        clear = index < alpha.size() && alpha[index] == 0;
      }
      // The colour is rebuilt with red in the low byte, as TColor holds it.
      pixels.push_back(clear ? clNone : static_cast<TColor>(rgb[0] | rgb[1] << 8 | rgb[2] << 16));
    }
  }
  return pixels;
}

TEST(RTFUtils, PngPixelsAreTheBitmapsInEveryFormat) {
  // Indexed bitmaps are written as palette PNGs, the others as truecolour:
  // a reader must see the same colours and the same clear pixels either way.
  struct Case {
    TPixelFormat format;
    std::vector<TColor> palette;
    TColor transparent;
    const char* why;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, {0x00101010, clWhite}, clNone, "one bit, white clear"},
      {TPixelFormat::pf1bit, {0x00FF8040}, clNone, "a one-entry palette: index 1 reads black"},
      {TPixelFormat::pf4bit, {}, 0x00800000, "the default 16 colours, navy clear"},
      {TPixelFormat::pf8bit, {}, clNone, "the default 256 colours"},
      {TPixelFormat::pf8bit, {clWhite, 0x00123456, clWhite, clBlack}, clNone, "white twice, indices past the palette"},
      {TPixelFormat::pf24bit, {}, clNone, "truecolour"},
      {TPixelFormat::pf32bit, {}, 0x00CCBBAA, "truecolour from four bytes a pixel"},
  };
  std::mt19937 engine(11);
  for (const Case& c : cases) {
    TBitmap bitmap(13, 5, c.format);
    if (!c.palette.empty()) bitmap.SetPalette(c.palette);
    for (int y = 0; y < bitmap.Height(); ++y) {
      std::span<uint8_t> line = bitmap.ScanLine(y);
      // Random bytes written straight into the scan lines reach every index, including ones past a
      // short palette.
      for (uint8_t& byte : line) byte = static_cast<uint8_t>(engine());
    }
    // One white pixel makes sure the white-clear case has something to clear.
    bitmap.SetPixel(0, 0, clWhite);
    const std::vector<TColor> pixels = DecodedPng(BitmapToPNG(bitmap, c.transparent));
    ASSERT_EQ(pixels.size(), 13u * 5) << c.why;
    for (int y = 0; y < bitmap.Height(); ++y) {
      for (int x = 0; x < bitmap.Width(); ++x) {
        const TColor color = bitmap.Pixel(x, y) & 0xFFFFFF;
        // The expected colour is the bitmap's own, or clNone where its low 24 bits equal the
        // transparent colour's.
        const TColor expected = color == (c.transparent & 0xFFFFFF) ? clNone : color;
        EXPECT_EQ(pixels[static_cast<size_t>(y) * 13 + static_cast<size_t>(x)], expected) << c.why << " at " << x << "," << y;
      }
    }
  }
}

TEST(RTFUtils, PngsOfTheWriterReadBackAsTheirPixels) {
  std::mt19937 engine(5);
  for (TPixelFormat format : {TPixelFormat::pf1bit, TPixelFormat::pf4bit, TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    TBitmap bitmap(7, 3, format);
    if (format == TPixelFormat::pf8bit) bitmap.SetPalette({clWhite, 0x00123456, clBlack});
    for (int y = 0; y < bitmap.Height(); ++y)
      for (uint8_t& byte : bitmap.ScanLine(y)) byte = static_cast<uint8_t>(engine());
    const std::vector<uint8_t> png = BitmapToPNG(bitmap, clNone);
    const std::unique_ptr<TBitmap> read = PNGToBitmap(png);
    // Reading back must keep the pixel format, not only the colours.
    ASSERT_EQ(read->PixelFormat(), format);
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        EXPECT_EQ(read->Pixel(x, y), bitmap.Pixel(x, y)) << "format " << bitmap.BitsPerPixel() << " at " << x << "," << y;
    // Writing the read bitmap again must give exactly the same bytes.
    EXPECT_EQ(BitmapToPNG(*read, clNone), png) << "written again, the same file";
  }
  std::vector<uint8_t> damaged = BitmapToPNG(Noise(9, 9), clNone);
  // Twenty bytes from the end lies inside the image data, ahead of its CRC and the 12-byte end
  // chunk. Flipping it must make the PNG fail to read.
  damaged[damaged.size() - 20] ^= 0xFF;
  EXPECT_THROW(PNGToBitmap(damaged), EInvalidGraphic);
  // The first 40 bytes keep the 8-byte signature and the 25-byte header chunk but cut the next
  // chunk short.
  EXPECT_THROW(PNGToBitmap(std::vector<uint8_t>(damaged.begin(), damaged.begin() + 40)), EInvalidGraphic);
  const std::vector<uint8_t> jpeg = BitmapToJPEG(Noise(4, 4), 90);
  // JPEG bytes are rejected as well.
  EXPECT_THROW(PNGToBitmap(jpeg), EInvalidGraphic);
}

// A bitmap with no pixels has no PNG and throws.
TEST(RTFUtils, EmptyBitmapHasNoPng) { EXPECT_THROW(BitmapToPNG(TBitmap(), clNone), EInvalidGraphic); }

TEST(RTFUtils, Crc32MatchesTheStandardCheckValue) {
  const std::string check = "123456789";
  // 0xCBF43926 is the standard CRC-32 check value for "123456789", and empty input gives 0.
  EXPECT_EQ(StreamCRC32(orvtest::AsBytes(check)), 0xCBF43926u);
  EXPECT_EQ(StreamCRC32({}), 0u);
  std::vector<uint8_t> noise = Noise(50, 50).SaveToBytes();
  EXPECT_EQ(StreamCRC32(noise), orvtest::ReferenceCrc32(noise));
}

TEST(RTFUtils, CompressStreamIsAZlibStreamAtTheLevel) {
  std::vector<uint8_t> text(5000, 'a');
  std::vector<uint8_t> best = CompressStream(text, 9);
  EXPECT_EQ(best[0], 0x78);
  // 0x78 0xDA is the zlib header written at the highest compression level.
  EXPECT_EQ(best[1], 0xDA);  // header of the highest level
  EXPECT_EQ(Inflate(best), text);
  std::vector<uint8_t> noise = Noise(200, 200).SaveToBytes();
  EXPECT_EQ(Inflate(CompressStream(noise, 9)), noise);
  // Even empty input makes a stream that inflates back to nothing.
  EXPECT_EQ(Inflate(CompressStream({}, 9)), std::vector<uint8_t>{});
}

TEST(RTFUtils, JpegOfAOnePixelHighBitmapIsTwoPixelsHigh) {
  struct Case {
    int width, height, expectedHeight;
    const char* why;
  };
  // Only a one-row bitmap changes: its JPEG comes out two rows high, and the width never changes.
  const Case cases[] = {{5, 1, 2, "one row is doubled"}, {5, 2, 2, "two rows stay"}, {3, 7, 7, "taller stays"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TJPEGImage image;
    image.LoadFromBytes(BitmapToJPEG(TBitmap(c.width, c.height), 80));
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.expectedHeight);
  }
}

std::vector<uint8_t> HexToBytes(std::string_view hex) {
  std::vector<uint8_t> bytes;
  // Each pair of digits makes one byte, and a trailing odd digit is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

TEST(RTFUtils, WmfHeaderOfATwoByOneBitmap) {
  TBitmap bitmap(2, 1);
  std::vector<uint8_t> dib;
  std::string header = BitmapToWMF(bitmap, dib);
  // File of 62 bytes: record of 62 / 2 + 7 = 38 words, metafile of 74.
  EXPECT_EQ(header,
            "010009000003" "4A000000" "0000" "26000000"
            "0000050000000b0200000000050000000c02" "0100" "0200"
            "05000000090200000000050000000102ffffff000400000007010300" "26000000"
            "430f2000cc000000" "0100" "0200" "00000000" "0100" "0200" "00000000\r\n");
  std::vector<uint8_t> file = bitmap.SaveToBytes();
  // The returned DIB is the bitmap file without its 14-byte file header.
  EXPECT_EQ(dib, std::vector<uint8_t>(file.begin() + 14, file.end()));
}

TEST(RTFUtils, WmfSizesAgreeWithTheBytesWritten) {
  for (auto [width, height] : {std::pair{1, 1}, {37, 5}, {300, 2}}) {
    TBitmap bitmap(width, height);
    std::vector<uint8_t> dib;
    std::string header = BitmapToWMF(bitmap, dib);
    // The header ends with a line break, which is dropped before the hex is turned into bytes.
    std::vector<uint8_t> metafile = HexToBytes(header.substr(0, header.size() - 2));
    metafile.insert(metafile.end(), dib.begin(), dib.end());
    // After the DIB come the same six bytes that end the arc picture in the shapes test.
    for (uint8_t b : HexToBytes("030000000000")) metafile.push_back(b);
    auto le32 = [&](size_t at) { return metafile[at] | metafile[at + 1] << 8 | metafile[at + 2] << 16 | metafile[at + 3] << 24; };
    // The size field at byte 6 counts 16-bit words, so doubled it must equal the whole metafile.
    EXPECT_EQ(static_cast<size_t>(le32(6)) * 2, metafile.size()) << width << "x" << height;
    // The stretch-DIB record starts after the header (18 bytes) and five
    // records (48).
    EXPECT_EQ(static_cast<size_t>(le32(66)) * 2, metafile.size() - 66 - 6);
  }
}

}  // namespace
}  // namespace orv
