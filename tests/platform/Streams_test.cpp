#include "Streams.h"

#include <gtest/gtest.h>

#include <string>

#include "Exception.h"
#include "TestPaths.h"

namespace orv {
namespace {

TEST(TMemoryStream, ReadsWritesAndSeeksLikeAFile) {
  TMemoryStream stream("hello");
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::End), 4);
  EXPECT_EQ(stream.Read(buffer, 8), 1) << "reads stop at the end";
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  stream.SetPosition(7);
  EXPECT_EQ(stream.Write("!", 1), 1);
  EXPECT_EQ(stream.ToString(), std::string("hello\0\0!", 8)) << "a gap is filled with zeros";
  stream.Seek(-20, TSeekOrigin::Current);
  EXPECT_EQ(stream.Read(buffer, 1), 0) << "before the start nothing is read";
  EXPECT_EQ(stream.GetSize(), 8);
}

TEST(TFileStream, CreatesReadsAndReportsOpenFailures) {
  const std::string path = (orvtest::ScratchDir() / "data.bin").string();
  {
    TFileStream out(path, TFileMode::Create);
    EXPECT_EQ(out.Write("abcdef", 6), 6);
  }
  TFileStream in(path, TFileMode::OpenRead);
  EXPECT_EQ(in.GetSize(), 6);
  in.SetPosition(2);
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_EQ(in.GetPosition(), 6);

  try {
    TFileStream missing(path + ".missing", TFileMode::OpenRead);
    ADD_FAILURE() << "opening a missing file succeeded";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("Cannot open file"), std::string::npos);
  }
}

}  // namespace
}  // namespace orv
