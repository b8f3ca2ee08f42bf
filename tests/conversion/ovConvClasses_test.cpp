#include "ovConvClasses.h"

#include <gtest/gtest.h>

#include "Exception.h"

namespace orv {
namespace {

TEST(TovExtMemStream, WritesBigEndianAndReadsBack) {
  TovExtMemStream stream;
  stream.WriteLongBE(0x01020304);
  stream.WriteWordBE(0xA1B2);
  stream.WriteChars("IH");
  stream.WriteLongsBE({-1});
  stream.WriteWordsBE({1, 2});
  const uint8_t tail[] = {9};
  stream.WriteBytes(tail);
  std::vector<uint8_t> expected = {1, 2, 3, 4, 0xA1, 0xB2, 'I', 'H', 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 2, 9};
  EXPECT_EQ(stream.Data(), expected);
  stream.SetPosition(4);
  EXPECT_EQ(stream.ReadByte(), 0xA1);
  stream.WriteByte(0x55);
  EXPECT_EQ(stream.Data()[5], 0x55) << "writes inside the data overwrite";
  EXPECT_EQ(stream.Data().size(), expected.size());
  stream.SetPosition(stream.Data().size());
  EXPECT_EQ(stream.ReadByte(), -1);
}

TEST(TovComponent, AboutAndVersionIgnoreSetters) {
  TovComponent owner(nullptr);
  TovComponent child(&owner);
  EXPECT_EQ(child.Owner(), &owner);
  std::string about = child.About();
  child.SetAbout("changed");
  child.SetVersion("changed");
  EXPECT_EQ(child.About(), about);
  EXPECT_NE(child.Version(), "changed");
}

TEST(CheckListIndexTest, RaisesOutsideTheList) {
  EXPECT_NO_THROW(CheckListIndex(0, 1));
  EXPECT_THROW(CheckListIndex(1, 1), EListError);
  EXPECT_THROW(CheckListIndex(-1, 1), EListError);
}

}  // namespace
}  // namespace orv
