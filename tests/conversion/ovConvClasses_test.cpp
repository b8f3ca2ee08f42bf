/*
 * Tests the in-memory stream's writes and reads, the component's fixed About and Version, and the
 * list index check. The stream's position moves with each read and write. Writing inside the data
 * overwrites in place without growing it, and a read at the end returns -1. WriteBytes is checked
 * against WriteByte repeated, from positions inside the data, at its end and past it.
 */
#include "ovConvClasses.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "Exception.h"

namespace orv {
namespace {

TEST(TovExtMemStream, WritesBigEndianAndReadsBack) {
  TovExtMemStream stream;
  stream.WriteLongBE(0x01020304);
  stream.WriteWordBE(0xA1B2);
  stream.WriteChars("IH");
  // -1 as a 32-bit big-endian value is four 0xFF bytes.
  stream.WriteLongsBE({-1});
  stream.WriteWordsBE({1, 2});
  const uint8_t tail[] = {9};
  stream.WriteBytes(tail);
  std::vector<uint8_t> expected = {1, 2, 3, 4, 0xA1, 0xB2, 'I', 'H', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 2, 9};
  EXPECT_EQ(stream.Data(), expected);
  stream.SetPosition(4);
  // Position 4 is the first byte after the long; reading 0xA1 moves the position to 5, the byte
  // the next write replaces.
  EXPECT_EQ(stream.ReadByte(), 0xA1);
  stream.WriteByte(0x55);
  EXPECT_EQ(stream.Data()[5], 0x55) << "writes inside the data overwrite";
  EXPECT_EQ(stream.Data().size(), expected.size());
  stream.SetPosition(stream.Data().size());
  EXPECT_EQ(stream.ReadByte(), -1);
}

struct TWriteBytesCase {
  size_t position;
  size_t count;
  const char* why;
};

// WriteBytes copies whole spans; it leaves what WriteByte leaves byte by byte.
TEST(TovExtMemStream, WriteBytesIsWriteByteRepeated) {
  // Each case sets both streams to the same position on six bytes of text; "past the end" starts
  // three bytes beyond them.
  const TWriteBytesCase cases[] = {
      {0, 3, "inside the data"},  {4, 4, "over the end"},      {6, 2, "at the end"},
      {9, 2, "past the end"},     {2, 0, "nothing"},          {0, 10, "over all of it"},
  };
  const std::vector<uint8_t> values = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (const TWriteBytesCase& c : cases) {
    TovExtMemStream blocks, bytes;
    for (TovExtMemStream* stream : {&blocks, &bytes}) {
      stream->WriteChars("abcdef");
      stream->SetPosition(c.position);
    }
    // first(count) writes only the case's leading values.
    blocks.WriteBytes(std::span(values).first(c.count));
    for (size_t i = 0; i < c.count; ++i) bytes.WriteByte(values[i]);
    EXPECT_EQ(blocks.Data(), bytes.Data()) << c.why;
    EXPECT_EQ(blocks.Position(), bytes.Position()) << c.why;
  }
}

TEST(TovComponent, AboutAndVersionIgnoreSetters) {
  TovComponent owner(nullptr);
  TovComponent child(&owner);
  EXPECT_EQ(child.Owner(), &owner);
  std::string about = child.About();
  child.SetAbout("changed");
  child.SetVersion("changed");
  EXPECT_EQ(child.About(), about);
  // Version is only checked to differ from the text passed in.
  EXPECT_NE(child.Version(), "changed");
}

TEST(CheckListIndexTest, RaisesOutsideTheList) {
  EXPECT_NO_THROW(CheckListIndex(0, 1));
  EXPECT_THROW(CheckListIndex(1, 1), EListError);
  EXPECT_THROW(CheckListIndex(-1, 1), EListError);
}

}  // namespace
}  // namespace orv
