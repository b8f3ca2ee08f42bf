#include "Streams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A FIFO or a device would block the reader or never end: only a regular
// file is opened for reading, at once. Every file is close-on-exec.
TEST(TFileStream, ReadsOnlyRegularFilesAndClosesOnExec) {
  auto folder = orvtest::ScratchDir();
  ASSERT_EQ(mkfifo((folder / "fifo.pdf").c_str(), 0600), 0);
  for (const std::string path : {(folder / "fifo.pdf").string(), std::string("/dev/zero"), folder.string()})
    EXPECT_THROW(TFileStream(path, TFileMode::OpenRead), EFOpenError) << path;
  orvtest::WriteFile(folder / "a.pdf", "%PDF");
  TFileStream stream((folder / "a.pdf").string(), TFileMode::OpenRead);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 4);
  bool anyInherited = false;
  for (int fd = 3; fd < 1024; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) {
      char link[64];
      std::string name = std::to_string(fd);
      ssize_t n = readlink(("/proc/self/fd/" + name).c_str(), link, sizeof link - 1);
      if (n > 0 && std::string(link, static_cast<size_t>(n)).ends_with("a.pdf")) anyInherited = true;
    }
  }
  EXPECT_FALSE(anyInherited);
}

}  // namespace
}  // namespace orv
