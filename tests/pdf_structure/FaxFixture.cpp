/*
 * Makes bilevel test images and has the external tiffcp tool fax-encode them, so decoder tests can
 * compare against an independent encoder. MakeImage fills a packed one-bit image from a pattern.
 * EncodeWithTiffcp writes the image as an uncompressed little-endian TIFF in a scratch directory
 * and runs tiffcp with the requested compression. It then finds the single strip through the
 * output's tags and normalizes its bit order and Group 3 options into a TFaxStrip. ClearPadding
 * lets a test compare decoded rows whose trailing bits may be set.
 */
#include "FaxFixture.h"

#include <gtest/gtest.h>

#include <random>

#include "Subprocess.h"
#include "TestPaths.h"

namespace faxtest {

namespace {

// Writes the low byte first; Put32 writes the low half first, so 0x12345678 becomes 78 56 34 12.
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

uint32_t Get16(const std::string& in, size_t at) {
  // at() checks bounds, so a truncated TIFF throws std::out_of_range instead of being read past
  // its end.
  return static_cast<uint8_t>(in.at(at)) | static_cast<uint32_t>(static_cast<uint8_t>(in.at(at + 1))) << 8;
}
uint32_t Get32(const std::string& in, size_t at) { return Get16(in, at) | Get16(in, at + 2) << 16; }

// Uncompressed little-endian TIFF, one strip, 0 = white.
std::string WriteTiff(const TBilevelImage& image) {
  const uint32_t dataSize = static_cast<uint32_t>(image.bits.size());
  // Entries whose value is 0 here are filled in by the loop below. Width goes to 256, height to
  // 257 and 278, the data offset to 273 and the data size to 279.
  const uint16_t tags[][2] = {{256, 0}, {257, 0}, {258, 1}, {259, 1}, {262, 0},
                              {273, 0}, {277, 1}, {278, 0}, {279, 0}};
  const uint32_t entries = sizeof(tags) / sizeof(tags[0]);
  // The 8-byte header, a 2-byte count, 12 bytes per entry and a 4-byte next-directory offset give
  // 8+2+9*12+4 = 122, so pixel data starts at byte 122.
  const uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
  // "II" marks little-endian order; '*' followed by a zero byte is the 16-bit value 42.
  std::string out = "II*";
  out.push_back('\0');
  // The only directory starts at byte 8, right after the header.
  Put32(out, 8);
  Put16(out, entries);
  for (const auto& tag : tags) {
    uint32_t value = tag[1];
    if (tag[0] == 256) value = static_cast<uint32_t>(image.width);
    if (tag[0] == 257 || tag[0] == 278) value = static_cast<uint32_t>(image.height);
    if (tag[0] == 273) value = dataOffset;
    if (tag[0] == 279) value = dataSize;
    Put16(out, tag[0]);
    // Every entry has one 4-byte value, which fits in the entry's value field and so is stored
    // inline.
    Put16(out, 4);  // LONG
    Put32(out, 1);
    Put32(out, value);
  }
  // A zero next-directory offset ends the chain after one image.
  Put32(out, 0);
  out.append(image.bits.begin(), image.bits.end());
  return out;
}

// A tag's single value (SHORT or LONG); fallback when absent.
uint32_t TagValue(const std::string& tiff, uint32_t wanted, uint32_t fallback) {
  // Only the first directory is searched, found through the offset at byte 4.
  const uint32_t ifd = Get32(tiff, 4);
  const uint32_t count = Get16(tiff, ifd);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + i * 12;
    if (Get16(tiff, entry) != wanted) continue;
    EXPECT_EQ(Get32(tiff, entry + 4), 1u) << "tag " << wanted << " has several values";
    // Type 3 entries have a 2-byte value; every other type is read as 4 bytes.
    return Get16(tiff, entry + 2) == 3 ? Get16(tiff, entry + 8) : Get32(tiff, entry + 8);
  }
  return fallback;
}

uint8_t Reversed(uint8_t b) {
  uint8_t r = 0;
  // Bit i of b moves to bit 7-i, so 0x01 becomes 0x80 and 0x0E becomes 0x70.
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r << 1 | ((b >> i) & 1));
  return r;
}

}  // namespace

const char* PatternName(TPattern pattern) {
  switch (pattern) {
    case TPattern::Random: return "random";
    case TPattern::Text: return "text";
    case TPattern::White: return "white";
    case TPattern::Black: return "black";
    case TPattern::Checkerboard: return "checkerboard";
  }
  return "?";
}

TBilevelImage MakeImage(TPattern pattern, int32_t width, int32_t height) {
  TBilevelImage image{width, height, {}};
  // Starts all zero, which is all white.
  image.bits.assign(static_cast<size_t>(image.RowBytes()) * height, 0);
  // The seed depends only on the size, so the same dimensions give the same random image on every
  // run.
  std::mt19937 random(static_cast<uint32_t>(width * 7919 + height));
  auto set = [&image](int32_t x, int32_t y) {
    // Most significant bit first: x = 10 sets mask 0x20 in the row's byte 1.
    image.bits[static_cast<size_t>(y) * image.RowBytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      bool black = false;
      switch (pattern) {
        case TPattern::Random: black = random() % 2 == 1; break;
        case TPattern::Text: {
          // Lines of "glyphs": strokes and gaps of a few pixels, like print.
          const int32_t line = y % 16, cell = x % 9;
          // Text lines repeat every 16 rows and glyph cells every 9 columns. Only rows 3 to 12 and
          // columns 0 to 5 of a cell can be black, which leaves white gaps. Row 12 and column 0
          // are solid strokes within that area.
          black = line >= 3 && line < 13 && cell < 6 && ((cell + line + x / 9) % 5 == 0 || line == 12 || cell == 0);
          break;
        }
        case TPattern::White: break;
        case TPattern::Black: black = true; break;
        case TPattern::Checkerboard: black = (x + y) % 2 == 1; break;
      }
      if (black) set(x, y);
    }
  }
  return image;
}

TFaxStrip EncodeWithTiffcp(const TBilevelImage& image, const std::string& compression,
                           const std::vector<std::string>& extra) {
  const auto dir = orvtest::ScratchDir();
  const auto in = dir / "in.tif";
  const auto out = dir / "out.tif";
  // The old output is removed so that a failed run cannot leave a stale file to be read.
  std::filesystem::remove(out);
  orvtest::WriteFile(in, WriteTiff(image));
  // "-r height" puts every row into one strip, which the single-strip reading below depends on.
  std::vector<std::string> argv = {"tiffcp", "-c", compression, "-r", std::to_string(image.height)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(in.string());
  argv.push_back(out.string());
  EXPECT_EQ(orvtest::Run(argv).exitCode, 0) << "tiffcp -c " << compression;
  const std::string tiff = orvtest::ReadFile(out);
  TFaxStrip strip;
  // Get16 and Get32 read little-endian only, so any other byte order is reported as a failure.
  if (tiff.size() < 8 || tiff.compare(0, 2, "II") != 0) {
    ADD_FAILURE() << "tiffcp wrote no little-endian TIFF";
    return strip;
  }
  const uint32_t offset = TagValue(tiff, 273, 0);
  const uint32_t size = TagValue(tiff, 279, 0);
  strip.data = tiff.substr(offset, size);
  // A value of 2 in tag 266 means least-significant-bit-first bytes, so each byte is reversed into
  // the order TFaxStrip promises.
  if (TagValue(tiff, 266, 1) == 2) {
    for (char& c : strip.data) c = static_cast<char>(Reversed(static_cast<uint8_t>(c)));
  }
  // Bit 0 gives twoDimensional and bit 2 (value 4) gives fillBits; an absent tag reads as 0 and
  // leaves both false.
  const uint32_t t4Options = TagValue(tiff, 292, 0);
  strip.twoDimensional = (t4Options & 1) != 0;
  strip.fillBits = (t4Options & 4) != 0;
  return strip;
}

std::string ClearPadding(std::string rows, int32_t width) {
  const int32_t rowBytes = (width + 7) / 8;
  // There is nothing to clear when rows end on a byte boundary or are empty.
  if (width % 8 == 0 || rowBytes == 0) return rows;
  // Keeps the top width % 8 bits. For width 10, 0xFF00 >> 2 is 0x3FC0, whose low byte 0xC0 keeps
  // the two leading bits of the last byte.
  const auto mask = static_cast<char>(0xFF00 >> (width % 8));
  // Visits only the last byte of each row, starting at rowBytes - 1 and stepping a whole row each
  // time.
  for (size_t i = rowBytes - 1; i < rows.size(); i += rowBytes) rows[i] = static_cast<char>(rows[i] & mask);
  return rows;
}

}  // namespace faxtest
