#include "EndstreamIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Streams.h"

namespace orv {
namespace {

// A file of many streams whose /Length falls short: each looks its end up,
// the file is read once, and a keyword split across read chunks is found.
TEST(EndstreamIndex, FindsEachKeywordReadingTheFileOnce) {
  std::string text;
  std::vector<int64_t> dataEnds;
  for (int i = 0; i < 50; ++i) {
    text += std::to_string(i + 1) + " 0 obj << /Length 1 >> stream\n" + std::string(3000 + i, 'x');
    dataEnds.push_back(static_cast<int64_t>(text.size()));
    text += (i % 2 ? "\r\n" : "\n");
    text += "endstream endobj\n";
  }
  TMemoryStream file(text);
  file.SetPosition(17);
  TovEndstreamIndex index;
  for (size_t i = 0; i < dataEnds.size(); ++i) {
    const int64_t dataStart = i == 0 ? 0 : dataEnds[i - 1] + 12;
    EXPECT_EQ(index.DataEndAfter(file, dataStart), dataEnds[i]) << i << ": the end-of-line before is not data";
  }
  EXPECT_EQ(index.DataEndAfter(file, dataEnds.back() + 2), dataEnds.back() + 2) << "empty data";
  EXPECT_EQ(index.DataEndAfter(file, dataEnds.back() + 3), std::nullopt) << "none after the last";
  EXPECT_EQ(index.GetBytesScanned(), text.size());
  EXPECT_EQ(file.GetPosition(), 17) << "the reader's position is kept";
}

}  // namespace
}  // namespace orv
