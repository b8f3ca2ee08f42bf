#include "FontProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Limits.h"
#include "Streams.h"

namespace orv {
namespace {

TEST(TovFontProcessor, CopiesTheWholeProgramFromTheStart) {
  TMemoryStream program(std::string("\x00\x01\x00\x00program bytes", 17));
  program.SetPosition(9);  // the caller may have read part of it already
  int32_t failure = -1;
  TovFontProcessor processor(program, failure, 96, 72, 12);
  EXPECT_EQ(failure, TovFontProcessor::kOk);
  EXPECT_EQ(std::string(processor.Program().begin(), processor.Program().end()),
            std::string("\x00\x01\x00\x00program bytes", 17));
  EXPECT_NE(processor.Library(), nullptr);
  EXPECT_EQ(processor.ResolutionX(), 96);
  EXPECT_EQ(processor.ResolutionY(), 72);
  EXPECT_EQ(processor.FontSize(), 12);
}

TEST(TovFontProcessor, EmptyProgramStillStarts) {
  TMemoryStream program;
  int32_t failure = -1;
  TovFontProcessor processor(program, failure, 96, 96, 10);
  EXPECT_EQ(failure, TovFontProcessor::kOk);
  EXPECT_TRUE(processor.Program().empty());
}

// Produces zero bytes up to a size without holding them, like a decoded
// stream whose dictionary claims an absurd length.
class TZeroStream : public TStream {
 public:
  explicit TZeroStream(int64_t size) : size_(size) {}
  int32_t Read(void* buffer, int32_t count) override {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size_ - position_));
    std::memset(buffer, 0, static_cast<std::size_t>(n));
    position_ += n;
    return n;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::End ? size_ : position_;
    position_ = base + offset;
    return position_;
  }
  int64_t GetSize() override { return size_; }

 private:
  int64_t size_;
  int64_t position_ = 0;
};

TEST(TovFontProcessor, ProgramSizeIsBounded) {
  struct Case {
    int64_t size;
    int32_t expectedFailure;
    std::size_t expectedBytes;
    const char* why;
  };
  const int64_t limit = static_cast<int64_t>(limits::kMaxFontProgramSize);
  const Case cases[] = {
      {limit, TovFontProcessor::kOk, static_cast<std::size_t>(limit), "a program at the limit is kept"},
      {limit + 1, TovFontProcessor::kProgramTooLarge, 0, "one byte more is refused and nothing is kept"},
  };
  for (const auto& c : cases) {
    TZeroStream program(c.size);
    int32_t failure = -1;
    TovFontProcessor processor(program, failure, 96, 96, 10);
    EXPECT_EQ(failure, c.expectedFailure) << c.why;
    EXPECT_EQ(processor.Program().size(), c.expectedBytes) << c.why;
  }
}

}  // namespace
}  // namespace orv
