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
  std::mt19937 engine(7);
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, static_cast<TColor>(engine() & 0xFFFFFF));
  return bitmap;
}

TEST(RTFUtils, OneWhitePixelPng) {
  std::vector<uint8_t> png = BitmapToPNG(TBitmap(1, 1), clNone);
  std::vector<orvtest::PngChunk> chunks = ReadPngChunks(png);
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}));
  EXPECT_EQ(chunks[1].type, "tRNS");
  EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 255, 0, 255, 0, 255}));
  EXPECT_EQ(chunks[2].type, "IDAT");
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
  EXPECT_EQ(chunks[1].data, (std::vector<uint8_t>{0, 0xAA, 0, 0xBB, 0, 0xCC}));
  EXPECT_EQ(Inflate(chunks[2].data),
            (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0}));
}

TEST(RTFUtils, LargePngSplitsIdatIntoChunksOf10240) {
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
  for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 10240u);
  EXPECT_EQ(sizes.back(), compressed.size() % 10240);
  std::vector<uint8_t> raw = Inflate(compressed);
  ASSERT_EQ(raw.size(), 100u * 301);
  EXPECT_EQ(raw[301 * 42], 0);  // filter byte of row 42
  TColor pixel = bitmap.Pixel(5, 42);
  EXPECT_EQ(raw[301 * 42 + 1 + 15], pixel & 0xFF);
  EXPECT_EQ(raw[301 * 42 + 1 + 17], pixel >> 16 & 0xFF);
}

TEST(RTFUtils, EmptyBitmapHasNoPng) { EXPECT_THROW(BitmapToPNG(TBitmap(), clNone), EInvalidGraphic); }

TEST(RTFUtils, Crc32MatchesTheStandardCheckValue) {
  const std::string check = "123456789";
  EXPECT_EQ(StreamCRC32(orvtest::AsBytes(check)), 0xCBF43926u);
  EXPECT_EQ(StreamCRC32({}), 0u);
  std::vector<uint8_t> noise = Noise(50, 50).SaveToBytes();
  EXPECT_EQ(StreamCRC32(noise), orvtest::ReferenceCrc32(noise));
}

TEST(RTFUtils, CompressStreamIsAZlibStreamAtTheLevel) {
  std::vector<uint8_t> text(5000, 'a');
  std::vector<uint8_t> best = CompressStream(text, 9);
  EXPECT_EQ(best[0], 0x78);
  EXPECT_EQ(best[1], 0xDA);  // header of the highest level
  EXPECT_EQ(Inflate(best), text);
  std::vector<uint8_t> noise = Noise(200, 200).SaveToBytes();
  EXPECT_EQ(Inflate(CompressStream(noise, 9)), noise);
  EXPECT_EQ(Inflate(CompressStream({}, 9)), std::vector<uint8_t>{});
}

TEST(RTFUtils, JpegOfAOnePixelHighBitmapIsTwoPixelsHigh) {
  struct Case {
    int width, height, expectedHeight;
    const char* why;
  };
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
  EXPECT_EQ(dib, std::vector<uint8_t>(file.begin() + 14, file.end()));
}

TEST(RTFUtils, WmfSizesAgreeWithTheBytesWritten) {
  for (auto [width, height] : {std::pair{1, 1}, {37, 5}, {300, 2}}) {
    TBitmap bitmap(width, height);
    std::vector<uint8_t> dib;
    std::string header = BitmapToWMF(bitmap, dib);
    std::vector<uint8_t> metafile = HexToBytes(header.substr(0, header.size() - 2));
    metafile.insert(metafile.end(), dib.begin(), dib.end());
    for (uint8_t b : HexToBytes("030000000000")) metafile.push_back(b);
    auto le32 = [&](size_t at) { return metafile[at] | metafile[at + 1] << 8 | metafile[at + 2] << 16 | metafile[at + 3] << 24; };
    EXPECT_EQ(static_cast<size_t>(le32(6)) * 2, metafile.size()) << width << "x" << height;
    // The stretch-DIB record starts after the header (18 bytes) and five
    // records (48).
    EXPECT_EQ(static_cast<size_t>(le32(66)) * 2, metafile.size() - 66 - 6);
  }
}

}  // namespace
}  // namespace orv
