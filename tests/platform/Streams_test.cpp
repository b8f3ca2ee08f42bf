/*
 * Checks the two byte streams: TMemoryStream, an in-memory buffer, and TFileStream, a file opened
 * to create, read or write. Tests trace positions and sizes through sequences of calls. They check
 * that growth past the end gives zeros even over reused memory, that a failed open raises
 * EFOpenError, and that a misused mode raises EStreamError or writes nothing. They also check that
 * only regular files open for reading, and that such a file is close-on-exec.
 */
#include "Streams.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Exception.h"
#include "TestPaths.h"

namespace orv {
namespace {

TEST(TMemoryStream, ReadsWritesAndSeeksLikeAFile) {
  TMemoryStream stream("hello");
  char buffer[8] = {};
  EXPECT_EQ(stream.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "hel");
  // From the end of the five bytes, -1 lands on 4, so only the final 'o' is left to read.
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::End), 4);
  EXPECT_EQ(stream.Read(buffer, 8), 1) << "reads stop at the end";
  EXPECT_EQ(stream.Read(buffer, 8), 0);
  // Position 7 is two past the end of five bytes; the write fills 5 and 6 with zeros and puts '!'
  // at 7.
  stream.SetPosition(7);
  EXPECT_EQ(stream.Write("!", 1), 1);
  EXPECT_EQ(stream.ToString(), std::string("hello\0\0!", 8)) << "a gap is filled with zeros";
  // From position 8 this seek goes below zero without throwing; the read there returns 0 and the
  // size stays 8.
  stream.Seek(-20, TSeekOrigin::Current);
  EXPECT_EQ(stream.Read(buffer, 1), 0) << "before the start nothing is read";
  EXPECT_EQ(stream.GetSize(), 8);
  stream.SetPosition(6);
  // Bytes 6 and 7 (a zero and '!') are overwritten by x and y, and z extends the stream to 9
  // bytes.
  EXPECT_EQ(stream.Write("xyz", 3), 3);
  EXPECT_EQ(stream.ToString(), std::string("hello\0xyz", 9)) << "a write across the end overwrites, then appends";
  EXPECT_EQ(stream.GetPosition(), 9);
}

// The stream's bytes are not cleared when they are made: what it grows
// into past its end without writing must be zeros even where its memory
// held other bytes just before (a stream emptied keeps its memory).
TEST(TMemoryStream, GrowingPastTheEndGivesZerosOverMemoryThatHeldOtherBytes) {
  // 64 KiB of a non-zero byte fill the memory before SetSize(0) empties the stream, so growth that
  // reused it without clearing would show that byte.
  constexpr int32_t kOld = 1 << 16;
  constexpr int64_t kGap = 40000;
  struct Case {
    void (*grow)(TMemoryStream&);
    const char* why;
  };
  // Both ways of growing end at kGap + 1 bytes: a one-byte write at kGap, or SetSize to that
  // length.
  const Case cases[] = {
      {[](TMemoryStream& s) { s.SetPosition(kGap), s.Write("!", 1); }, "a write past the end"},
      {[](TMemoryStream& s) { s.SetSize(kGap + 1); }, "a larger size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TMemoryStream stream;
    const std::string old(kOld, '\xA5');
    ASSERT_EQ(stream.Write(old.data(), kOld), kOld);
    stream.SetSize(0);
    c.grow(stream);
    const std::string bytes = stream.ToString();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kGap + 1));
    // With the write, the first non-zero byte must be the '!' at kGap; with SetSize there must be
    // none at all.
    EXPECT_EQ(bytes.find_first_not_of('\0'), bytes.back() == '!' ? size_t{kGap} : std::string::npos);
  }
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
  // Eight bytes are asked for from position 2 of six, so four come back and the position stops at
  // the end.
  EXPECT_EQ(in.Read(buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
  EXPECT_EQ(in.GetPosition(), 6);

  // ADD_FAILURE runs only if the constructor returns; when it throws, the catch checks the error's
  // wording.
  try {
    TFileStream missing(path + ".missing", TFileMode::OpenRead);
    ADD_FAILURE() << "opening a missing file succeeded";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("Cannot open file"), std::string::npos);
  }
}

TEST(TFileStream, OpensForWritingAndEndsTheFileAtASize) {
  const std::string path = (orvtest::ScratchDir() / "sized.bin").string();
  {
    TFileStream out(path, TFileMode::Create);
    EXPECT_EQ(out.Write("hello world", 11), 11);
    // Truncating to 5 leaves "hello" and moves the position to 5, so the '!' follows it and the
    // size becomes 6.
    out.SetSize(5);
    EXPECT_EQ(out.GetPosition(), 5) << "the position moves to the new end";
    EXPECT_EQ(out.Write("!", 1), 1);
    EXPECT_EQ(out.GetSize(), 6);
    out.SetSize(8);
    EXPECT_EQ(out.GetSize(), 8) << "a longer size fills with zeros";
    EXPECT_THROW(out.SetSize(-1), EStreamError);
  }
  {
    // OpenWrite starts at position 0 without truncating, so 'J' replaces the first byte, giving
    // "Jello!" and the two zeros from SetSize(8).
    TFileStream writer(path, TFileMode::OpenWrite);
    EXPECT_EQ(writer.GetSize(), 8) << "opening for writing keeps the content";
    EXPECT_EQ(writer.Write("J", 1), 1);
    char byte = 0;
    EXPECT_THROW(writer.Read(&byte, 1), EStreamError) << "a write-only file cannot be read";
  }
  TFileStream in(path, TFileMode::OpenRead);
  char buffer[16] = {};
  EXPECT_EQ(in.Read(buffer, 16), 8);
  EXPECT_EQ(std::string(buffer, 8), std::string("Jello!\0\0", 8));
  EXPECT_THROW(in.SetSize(2), EStreamError) << "a read-only file keeps its size";
  EXPECT_EQ(in.GetSize(), 8);
}

// A refused write must not spoil what is read next.
TEST(TFileStream, AFailedWriteLeavesReadsWhole) {
  const std::string path = (orvtest::ScratchDir() / "read only.bin").string();
  orvtest::WriteFile(path, "abc");
  TFileStream in(path, TFileMode::OpenRead);
  // On a read-only file, Write returns 0 instead of throwing, unlike Read on a write-only file.
  EXPECT_EQ(in.Write("x", 1), 0);
  in.SetPosition(1);
  char buffer[8] = {};
  EXPECT_EQ(in.Read(buffer, 8), 2) << "a short read at the end is no error";
  EXPECT_EQ(std::string(buffer, 2), "bc");
}

// Every file descriptor of the process that names path.
std::vector<int> DescriptorsOf(const std::filesystem::path& path) {
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    // The error_code overload of read_symlink returns an empty path instead of throwing, so a
    // descriptor that closes during the scan just fails to match.
    if (std::filesystem::read_symlink(entry.path(), ignored) == path)
      found.push_back(std::stoi(entry.path().filename()));
  }
  return found;
}

// A FIFO or a device would block the reader or never end: only a regular
// file is opened for reading, at once. Every file is close-on-exec.
TEST(TFileStream, ReadsOnlyRegularFilesAndClosesOnExec) {
  auto folder = orvtest::ScratchDir();
  ASSERT_EQ(mkfifo((folder / "fifo.pdf").c_str(), 0600), 0);
  // A FIFO, a character device and a directory must each fail at construction with EFOpenError.
  for (const std::string& path : {(folder / "fifo.pdf").string(), std::string("/dev/zero"), folder.string()})
    EXPECT_THROW(TFileStream(path, TFileMode::OpenRead), EFOpenError) << path;
  orvtest::WriteFile(folder / "a.pdf", "%PDF");
  TFileStream stream((folder / "a.pdf").string(), TFileMode::OpenRead);
  char buffer[4];
  EXPECT_EQ(stream.Read(buffer, 4), 4);
  // After the read, exactly one descriptor must name the file, and it must carry FD_CLOEXEC.
  std::vector<int> open = DescriptorsOf(folder / "a.pdf");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(fcntl(open[0], F_GETFD) & FD_CLOEXEC);
}

}  // namespace
}  // namespace orv
