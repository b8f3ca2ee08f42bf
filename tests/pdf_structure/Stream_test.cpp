/*
 * Checks the stream classes. TovFileStream and TovMemoryStream windows share one TMemoryStream,
 * and the tests cover bounded reads, peeking, absolute positions, sub-streams and independent
 * cursors. They also cover the TovStream helpers GetLine, CopyFrom and ReadString, an embedded
 * view that counts down its bytes, and an end-of-data stream that still passes bytes through.
 */
#include "Stream.h"

#include <gtest/gtest.h>

#include <string>

#include "EOFStream.h"
#include "EmbededStream.h"
#include "FileStream.h"
#include "MemoryStream.h"
#include "ObjectTestSupport.h"
#include "StreamExceptions.h"

namespace orv {
namespace {

// Reads from wherever the stream stands, without a Reset, until GetChar returns a negative value.
std::string Drain(TovStream& stream) {
  std::string bytes;
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) bytes += static_cast<char>(c);
  return bytes;
}

// The platform is held by shared pointer, so several windows and sub-streams can read the same
// bytes.
std::shared_ptr<TMemoryStream> Platform(std::string_view bytes) { return std::make_shared<TMemoryStream>(bytes); }

// Both window classes must agree on what a window reads.
template <typename Window>
class WindowTest : public testing::Test {};
using WindowTypes = testing::Types<TovFileStream, TovMemoryStream>;
TYPED_TEST_SUITE(WindowTest, WindowTypes);

// substr clips at the end of the data, so the window at 590 with length 50 must yield only the
// last 10 bytes. After the window is drained, both GetChar and LookChar must report -1.
TYPED_TEST(WindowTest, LimitedWindowsReadExactlyTheirBytes) {
  std::string data(600, '.');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  auto platform = Platform(data);
  struct Case {
    int32_t start, length;
    const char* why;
  } cases[] = {{0, 0, "empty window"}, {10, 5, "inside the first block"}, {250, 20, "across a block border"},
               {300, 300, "up to the end of the data"}, {590, 50, "beyond the end of the data"}};
  for (const Case& c : cases) {
    TypeParam window(platform, c.start, c.length, true);
    EXPECT_EQ(Drain(window), data.substr(c.start, c.length)) << c.why;
    EXPECT_EQ(window.GetChar(), -1) << c.why;
    EXPECT_EQ(window.LookChar(), -1) << c.why;
  }
}

TYPED_TEST(WindowTest, LookCharNeitherConsumesNorMoves) {
  TypeParam window(Platform("0123456789"), 3, 5, true);
  EXPECT_EQ(window.LookChar(), '3');
  EXPECT_EQ(window.LookChar(), '3');
  // Positions are absolute offsets in the platform data, so the window starting at 3 reports 3,
  // not 0.
  EXPECT_EQ(window.GetPos(), 3);
  EXPECT_EQ(window.GetChar(), '3');
  EXPECT_EQ(window.GetPos(), 4);
}

TYPED_TEST(WindowTest, ResetAndSetPosUseAbsoluteOffsets) {
  TypeParam window(Platform("0123456789"), 2, 8, false);
  window.GetChar();
  // Offset 6 is absolute, not 2+6. Reset then returns to the window's start at 2.
  window.SetPos(6, TSeekOrigin::Beginning);
  EXPECT_EQ(window.GetChar(), '6');
  window.Reset();
  EXPECT_EQ(window.GetChar(), '2');
}

TYPED_TEST(WindowTest, SubStreamsShareThePlatformStream) {
  auto platform = Platform("0123456789");
  std::shared_ptr<TovStream> sub;
  {
    TypeParam window(platform, 0, 10, false);
    // The window is destroyed at the end of this block, and the sub-stream must still read offsets
    // 4 to 6 through the shared platform.
    sub = window.MakeSubStream(4, 3, true);
  }
  sub->Reset();
  EXPECT_EQ(Drain(*sub), "456") << "the window outlives the stream it was made from";
  EXPECT_EQ(sub->GetKind(), TovStreamKind::File);
}

TEST(TovFileStream, WindowsOnOnePlatformStreamReadIndependently) {
  auto platform = Platform("abcdefghij");
  TovFileStream first(platform, 0, 10, true);
  TovFileStream second(platform, 5, 5, true);
  std::string mixed;
  for (int i = 0; i < 3; ++i) {
    mixed += static_cast<char>(first.GetChar());
    mixed += static_cast<char>(second.GetChar());
  }
  // Each window keeps its own position, so the reads alternate between a, b, c and f, g, h.
  EXPECT_EQ(mixed, "afbgch");
}

TEST(TovFileStream, GetPosCountsFromTheBufferAfterARefill) {
  // Positioned at 0 and at a block border: the platform stream stands at the
  // end of the new block, the stream at its start.
  std::string data(300, 'x');
  // 256 reads take the window to the next block. Reset and LookChar then refill the first one.
  TovFileStream window(Platform(data), 0, 300, false);
  for (int i = 0; i < 256; ++i) window.GetChar();
  window.Reset();
  window.LookChar();
  EXPECT_EQ(window.GetPos(), 0);
}

TEST(TovStream, GetLineStopsAtLineEnds) {
  struct Case {
    std::string input;
    std::string stored;  // positions 1.. of the buffer
    int32_t next;        // the byte left unread
  } cases[] = {{"ab\r\ncd", "ab", '\n'}, {"a\rb\nc", "a\rb", 'c'}, {"abc", "abc", -1}, {"abcdef", "abcd", 'e'}};
  for (const Case& c : cases) {
    auto stream = objtest::FileWindow(c.input);
    std::string buffer(6, '\0');
    buffer[0] = '#';
    stream->GetLine(reinterpret_cast<uint8_t*>(buffer.data()), 4);
    EXPECT_EQ(buffer[0], '#') << "position 0 is left alone";
    EXPECT_EQ(buffer.substr(1, c.stored.size()), c.stored) << c.input;
    EXPECT_EQ(stream->LookChar(), c.next) << c.input;
  }
}

TEST(TovStream, CopyFromReadsTheWholeSource) {
  std::string data(1000, 'q');
  auto source = objtest::FileWindow(data);
  auto platform = std::make_shared<TMemoryStream>();
  TovMemoryStream target(platform, 0, 0, false);
  // Even though 10 is passed, all 1000 bytes are copied. The target window starts empty on an
  // empty platform and grows.
  EXPECT_EQ(target.CopyFrom(*source, 10), 1000);
  EXPECT_EQ(platform->ToString(), data);
}

TEST(TovStream, ReadStringNeedsRoomForTheBytes) {
  auto stream = objtest::FileWindow("xy");
  std::string text = "....";
  // Only 2 bytes are available. The rest of the 4-byte request is zero-filled.
  EXPECT_EQ(stream->ReadString(text, 4), 2);
  EXPECT_EQ(text, std::string("xy\0\0", 4)) << "bytes not read are zeros";
  std::string shortText = "..";
  // The target holds 2 characters but 3 are asked for, so the call must throw instead of writing
  // past it.
  EXPECT_THROW(stream->ReadString(shortText, 3), StreamExceptions::ExInvalidBuffer);
}

TEST(TovEmbededStream, CountsDownItsBytes) {
  auto parent = objtest::FileWindow("abcdef");
  // A view of the parent's first 3 bytes. GetLength reports how many of them are still left.
  TovEmbededStream view(parent, 3, true);
  std::string read;
  std::vector<int32_t> lengths;
  for (int32_t c = view.GetChar(); c >= 0; c = view.GetChar()) {
    read += static_cast<char>(c);
    lengths.push_back(view.GetLength());
  }
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(lengths, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(view.LookChar(), -1);
  // The view reads through the parent's own position, so the parent goes on from 'd'.
  EXPECT_EQ(parent->GetChar(), 'd') << "the parent reads on where the view stopped";
  EXPECT_EQ(view.GetKind(), TovStreamKind::EndOfData);
}

TEST(TovEOFStream, LooksAtTheEndButPassesBytesOn) {
  auto source = objtest::FileWindow("zq");
  TovEOFStream stream(source);
  // LookChar always reports the end, yet GetChar still hands over the source's bytes.
  EXPECT_EQ(stream.LookChar(), -1);
  EXPECT_EQ(stream.GetChar(), 'z');
  stream.Reset();
  EXPECT_EQ(Drain(stream), "zq");
  EXPECT_EQ(stream.GetLength(), 0);
  EXPECT_EQ(stream.GetKind(), TovStreamKind::EndOfData);
  EXPECT_EQ(stream.GetBaseStream(), source.get());
}

}  // namespace
}  // namespace orv
