/*
 * Tests the ownership rules of TovPDStream. A stream object shares its data, held by shared_ptr,
 * with its clones but owns its own dictionary. Assign takes the undecoded data under a filter and
 * copies the dictionary. A failure thrown by Reset becomes ExInvalidStream, and an object with no
 * data reads as empty.
 */
#include "PDStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FileStream.h"
#include "FilterStream.h"
#include "ObjectTestSupport.h"
#include "PDBaseExceptions.h"
#include "PDInteger.h"
#include "PDName.h"

namespace orv {
namespace {

// Rewinds before reading, so it can be called again on a stream that has already been read.
std::string Drain(TovPDStream& stream) {
  stream.Reset();
  std::string bytes;
  for (int32_t c = stream.GetChar(); c >= 0; c = stream.GetChar()) bytes += static_cast<char>(c);
  return bytes;
}

// /Length 3 matches the three-byte windows every test passes in; the object number is 4 and the
// generation 0.
std::unique_ptr<TovPDStream> MakeStream(std::shared_ptr<TovStream> data) {
  auto dictionary = std::make_unique<TovPDDictionary>(nullptr);
  dictionary->AddValue("Length", std::make_unique<TovPDInteger>(3));
  return std::make_unique<TovPDStream>(std::move(data), std::move(dictionary), 4, 0);
}

TEST(PDStream, FreeingACloneLeavesTheSourceUsable) {
  auto stream = MakeStream(objtest::FileWindow("abc"));
  {
    // The clone is freed at the end of this scope, before the source is read again below.
    std::unique_ptr<TovPDBaseObject> clone = stream->Clone();
    auto& copy = static_cast<TovPDStream&>(*clone);
    EXPECT_EQ(copy.GetStream(), stream->GetStream()) << "clones share the data";
    EXPECT_NE(copy.GetDictionary(), stream->GetDictionary()) << "but not the dictionary";
    EXPECT_EQ(copy.GetObjectNumber(), 4);
    EXPECT_EQ(Drain(copy), "abc");
  }
  EXPECT_EQ(Drain(*stream), "abc");
  // The source's dictionary must still hold its value after its clone's copy is gone.
  EXPECT_EQ(objtest::Show(stream->GetDictionary()->GetValue("Length")), "3");
}

// Data whose reset fails, as a broken filter chain's would.
class FailingFilter : public TovFilterStream {
 public:
  explicit FailingFilter(std::shared_ptr<TovStream> source) : TovFilterStream(std::move(source)) {}
  int32_t Write(const uint8_t*, int32_t) override { return 0; }
  void Reset() override { throw std::runtime_error("inflate failed"); }
  TovStreamKind GetKind() override { return TovStreamKind::Flate; }
};

TEST(PDStream, FailuresOfResetBecomeInvalidStream) {
  auto stream = MakeStream(std::make_shared<FailingFilter>(objtest::FileWindow("abc")));
  // The stream wraps the runtime_error from Reset into ExInvalidStream.
  EXPECT_THROW(stream->Reset(), PDBaseExceptions::ExInvalidStream);
}

TEST(PDStream, AssignTakesTheUndecodedBytesAndCopiesTheDictionary) {
  auto raw = objtest::FileWindow("raw");
  auto source = MakeStream(std::make_shared<FailingFilter>(raw));
  TovPDStream target(nullptr);
  target.Assign(*source);
  // The target holds the raw window, not the failing filter above it, so draining it never calls
  // the throwing Reset.
  EXPECT_EQ(target.GetStream().get(), raw.get());
  EXPECT_EQ(objtest::Show(target.GetDictionary()), "<</Length 3>>");
  // Destroying the source after Assign shows that the target owns a copy of the dictionary and
  // shares the data.
  source.reset();
  EXPECT_EQ(Drain(target), "raw");
}

TEST(PDStream, AnEmptyStreamObjectReadsNothing) {
  // Null data: GetChar reports the end at once, and Reset and Clone still work.
  TovPDStream empty(nullptr);
  EXPECT_EQ(empty.GetChar(), -1);
  EXPECT_NO_THROW(empty.Reset());
  EXPECT_TRUE(empty.Clone()->IsStream());
}

}  // namespace
}  // namespace orv
