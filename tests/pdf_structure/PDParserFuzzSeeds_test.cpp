#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ObjectTestSupport.h"
#include "PDParser.h"
#include "TestPaths.h"

namespace orv {
namespace {

// The parser fuzz target's seeds and every crash it found, replayed so that
// the sanitizer build checks them on each run.
TEST(PDParserFuzzInputs, SeedsAndRegressionsParseToTheEnd) {
  int replayed = 0;
  for (const char* folder : {"fuzz/seeds/PDParser", "fuzz/regressions/PDParser"}) {
    const std::filesystem::path dir = orvtest::SourceDir() / folder;
    if (!std::filesystem::exists(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().filename().string());
      auto parser = objtest::MakeParser(orvtest::ReadFile(entry.path()));
      int objects = 0;
      while (!parser->GetObject("", 1, 0)->IsEOF()) ASSERT_LT(++objects, 100000) << "the parser stopped advancing";
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace orv
