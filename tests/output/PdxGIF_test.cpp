/*
 * Checks the GIF writer's bytes directly: the fixed header and colour table of a one-pixel file,
 * refusal with no bitmap or with a width past 16 bits, and the conversion of the caller's bitmap
 * to 24 bits.
 */
#include "PdxGIF.h"

#include <gtest/gtest.h>

#include <string>

#include "Bitmap.h"
#include "Streams.h"

namespace {

TEST(PdxGIF, OnePixelFileHasTheFixedHeadAndAFullColourTable) {
  orv::TBitmap bitmap(1, 1);
  orv::pdx::TPDFGIFWriter writer;
  writer.SetBitmap(bitmap);
  orv::TMemoryStream stream;
  EXPECT_TRUE(writer.SaveToStream(stream));
  const std::string file = stream.ToString();
  // The 13-byte screen descriptor, the 10-byte image descriptor and a 768-byte local table of 256
  // RGB entries put the LZW code size at offset 791.
  ASSERT_GT(file.size(), 13u + 10 + 768);
  EXPECT_EQ(file.substr(0, 13), std::string("GIF87a\1\0\1\0\x70\0\0", 13));
  EXPECT_EQ(file.substr(13, 10), std::string("\x2C\0\0\0\0\1\0\1\0\x87", 10));
  EXPECT_EQ(file.substr(23, 3), "\xFF\xFF\xFF") << "the one colour, white";
  EXPECT_EQ(file.substr(26, 765), std::string(765, '\0')) << "unused entries are black";
  EXPECT_EQ(file[791], 8) << "LZW minimum code size";
  EXPECT_EQ(file.back(), '\x3B');
}

TEST(PdxGIF, CallersBitmapBecomes24BitAndNothingIsWrittenWithoutOne) {
  orv::TBitmap bitmap(3, 2, orv::TPixelFormat::pf8bit);
  orv::pdx::TPDFGIFWriter writer;
  orv::TMemoryStream empty;
  writer.SaveToStream(empty);
  // The second attempt fails too and leaves the stream empty.
  EXPECT_FALSE(writer.SaveToStream(empty));
  EXPECT_EQ(empty.GetSize(), 0);
  writer.SetBitmap(bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), orv::TPixelFormat::pf24bit);
}

TEST(PdxGIF, PictureBeyondTheFormatsSizeIsRefusedNotTruncated) {
  orv::TBitmap wide(65536, 1);  // the widest bitmap there is
  orv::pdx::TPDFGIFWriter writer;
  writer.SetBitmap(wide);
  orv::TMemoryStream stream;
  EXPECT_FALSE(writer.SaveToStream(stream)) << "65536 would be written as 0";
  EXPECT_EQ(stream.GetSize(), 0);
}

}  // namespace
