/*
 * Checks the little-endian file layout the TIFF maker writes for fax strips, and that a bitmap
 * saves with a TIFF header. Helpers read 16- and 32-bit little-endian values straight from the
 * stream's memory and list the first image directory's entries. Each case can then compare the
 * directory offset, the entry count, the last tag and its value.
 */
#include "PdxTIFF.h"

#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "Streams.h"

namespace orv::pdx {
namespace {

uint32_t Get32(const TMemoryStream& s, size_t at) {
  const uint8_t* p = s.Memory() + at;
  // The top byte is widened to uint32_t first, because shifting a byte of 128 or more left by 24
  // as an int would overflow.
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t Get16(const TMemoryStream& s, size_t at) { return static_cast<uint16_t>(s.Memory()[at] | s.Memory()[at + 1] << 8); }

struct Entry {
  uint16_t tag, type;
  uint32_t value;
};

std::vector<Entry> Directory(const TMemoryStream& s) {
  // Byte 4 holds the offset of the first directory. At that offset a 2-byte count is followed by
  // 12-byte entries of tag, type, count and a value field at +8, which is read here as 32 bits.
  const uint32_t at = Get32(s, 4);
  std::vector<Entry> entries;
  for (uint16_t i = 0; i < Get16(s, at); ++i) {
    const size_t e = at + 2 + 12u * i;
    entries.push_back({Get16(s, e), Get16(s, e + 2), Get32(s, e + 8)});
  }
  return entries;
}

TEST(PdxTIFF, FaxStripLayout) {
  struct Case {
    const char* why;
    TTIFFCompression mode;
    bool byteAligned;
    int32_t resolution;
    size_t strip;
    uint32_t directory;
    size_t entries;
    uint16_t lastTag;
    uint32_t lastValue;
  };
  // Last tags, by the TIFF standard: 293 is T6Options; 292 is T4Options, whose 5 sets the
  // two-dimensional and fill-bit flags; 296 is ResolutionUnit, 2 meaning inches; 279 is
  // StripByteCounts.
  const Case cases[] = {
      {"Group 4 without resolution: strip 128..2127, directory at 2176", TTIFFCompression::Group4, false, 0, 2000,
       2176, 11, 293, 0},
      {"two-dimensional Group 3, byte aligned: T4Options 5", TTIFFCompression::Group3TwoD, true, 0, 10, 192, 11, 292, 5},
      {"resolutions: rationals at 128 and 136, directory at 192", TTIFFCompression::Group3OneD, false, 200, 0, 192, 14,
       296, 2},
      {"no mode: no Compression entry", TTIFFCompression::None, false, 0, 0, 160, 9, 279, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TPDFTIFFMaker maker;
    maker.Compression = c.mode;
    maker.ByteAligned = c.byteAligned;
    maker.XResolution = maker.YResolution = c.resolution;
    maker.Width = 1728;
    maker.Rows = 100;
    maker.Strip.assign(c.strip, '\x5A');
    TMemoryStream out;
    maker.SaveToStream(out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), 4), std::string("II*\0", 4));
    EXPECT_EQ(Get32(out, 4), c.directory);
    const auto entries = Directory(out);
    ASSERT_EQ(entries.size(), c.entries);
    EXPECT_EQ(entries.back().tag, c.lastTag);
    EXPECT_EQ(entries.back().value, c.lastValue);
    if (c.strip > 0) {
      // The strip starts at byte 128, so its last byte sits at 128 + strip - 1.
      EXPECT_EQ(out.Memory()[128 + c.strip - 1], 0x5A);
    }
    if (c.resolution > 0) {
      // The numerator of each resolution rational, at 128 and 136.
      EXPECT_EQ(Get32(out, 128), 200u);
      EXPECT_EQ(Get32(out, 136), 200u);
    }
  }
}

TEST(PdxTIFF, BitmapSavesAsTiff) {
  TBitmap bitmap(30, 20);
  bitmap.FillRect(0, 0, 30, 20, 0x00FF00);
  TMemoryStream out;
  TGDIPlusSettings settings;
  SaveBitmapAsTIFF(bitmap, out, settings, 300);
  ASSERT_GT(out.GetSize(), 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Memory()), 4), std::string("II*\0", 4));
}

}  // namespace
}  // namespace orv::pdx
