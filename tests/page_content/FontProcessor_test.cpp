/*
 * Checks that TovFontProcessor takes its font program from a memory stream as a view over the
 * stream's own buffer, that it reads from the start of the stream whatever the stream's position,
 * and that an empty program still starts. It also checks that the size cap
 * limits::kMaxFontProgramSize refuses larger programs through the failure out-parameter.
 */
#include "FontProcessor.h"

#include <gtest/gtest.h>

#include <string>

#include "Limits.h"
#include "Streams.h"

namespace orv {
namespace {

TEST(TovFontProcessor, HoldsTheWholeProgramWithoutCopyingIt) {
  // The explicit length 17 is required because the literal begins with a zero byte; 4 binary bytes
  // plus the 13 of "program bytes" make 17.
  TMemoryStream program(std::string("\x00\x01\x00\x00program bytes", 17));
  program.SetPosition(9);  // the caller may have read part of it already
  int32_t failure = -1;
  TovFontProcessor processor(program, failure, 96, 72, 12);
  EXPECT_EQ(failure, TovFontProcessor::kOk);
  // All 17 bytes come back even though the position was left at 9, so the processor reads from
  // offset zero, not from the stream position.
  EXPECT_EQ(std::string(processor.Program().begin(), processor.Program().end()),
            std::string("\x00\x01\x00\x00program bytes", 17));
  // The font's own bytes: a font change copies none of its program.
  EXPECT_EQ(processor.Program().data(), program.Memory());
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

TEST(TovFontProcessor, ProgramSizeIsBounded) {
  struct Case {
    int64_t size;
    int32_t expectedFailure;
    std::size_t expectedBytes;
    const char* why;
  };
  const int64_t limit = static_cast<int64_t>(limits::kMaxFontProgramSize);
  // The two cases sit on either side of the cap: exactly kMaxFontProgramSize bytes is kept, and
  // one more gives kProgramTooLarge with an empty Program().
  const Case cases[] = {
      {limit, TovFontProcessor::kOk, static_cast<std::size_t>(limit), "a program at the limit is kept"},
      {limit + 1, TovFontProcessor::kProgramTooLarge, 0, "one byte more is refused and nothing is kept"},
  };
  for (const auto& c : cases) {
    TMemoryStream program;
    // SetSize alone gives the stream its length; only the size is checked, so the content does not
    // matter.
    program.SetSize(c.size);
    int32_t failure = -1;
    TovFontProcessor processor(program, failure, 96, 96, 10);
    EXPECT_EQ(failure, c.expectedFailure) << c.why;
    EXPECT_EQ(processor.Program().size(), c.expectedBytes) << c.why;
  }
}

}  // namespace
}  // namespace orv
