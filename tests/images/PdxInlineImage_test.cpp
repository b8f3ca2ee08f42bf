#include "PdxInlineImage.h"

#include <gtest/gtest.h>

#include <string>

#include "Limits.h"
#include "PdxFlate.h"

namespace orv::pdx {
namespace {

TEST(PdxInlineImage, FindsTheEndOfTheData) {
  struct Case {
    std::string content;  // starts just after "BI"
    bool found;
    std::string data;
    const char* why;
  };
  const Case cases[] = {
      {" /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q", true, "abcd ", "one blank after ID, the blank before EI kept"},
      {" /W 2 /H 2 /CS /G /BPC 8 ID EI\nx EI Q", true, "EI\nx ", "an EI inside the expected size is skipped"},
      {" /W -900 /H 7 /CS /G /BPC 8 ID xy EI Q", true, "xy ", "a negative size never moves backwards"},
      {" /W 2 /H 1 /CS /G /BPC 8 EI Q", false, "", "no ID"},
      {" /W 2 /H 1 /CS /G /BPC 8 ID xyz", false, "", "no EI"},
  };
  for (const auto& c : cases) {
    size_t position = 0;
    TPDFInlineImage record;
    EXPECT_EQ(ParseInlineImage(c.content, position, record), c.found) << c.why;
    if (c.found) {
      EXPECT_EQ(record.Data, c.data) << c.why;
    }
    EXPECT_LE(position, c.content.size()) << c.why;
  }
}

TEST(PdxInlineImage, ExpandsAbbreviatedHeaders) {
  const std::string content = " /W 3 /H 1 /BPC 1 /IM true /F [/AHx /Fl] /DP << /Predictor 1 >> /D [1 0] ID 00> EI Q";
  size_t position = 0;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record));
  EXPECT_EQ(record.Width, 3);
  EXPECT_TRUE(record.ImageMask);
  EXPECT_EQ(record.ColorSpace, "/DeviceGray");
  EXPECT_EQ(record.Filter, "[ /ASCIIHexDecode /FlateDecode ]");
  EXPECT_EQ(record.DecodeParms, "[ << /Predictor 1 >> ]");
  EXPECT_EQ(record.Decode, "[ 1 0 ]");
}

TEST(PdxInlineImage, FlateSearchTriesABoundedNumberOfCandidates) {
  // Many "EI " inside data that never inflates to the size: the bounded
  // search gives up and the plain search takes the first one.
  std::string junk;
  for (int i = 0; i < limits::kMaxInlineEndCandidates * 4; ++i) junk += "xEI ";
  const std::string content = " /W 100 /H 100 /CS /RGB /BPC 8 /F /Fl ID " + junk;
  size_t position = 0;
  TPDFInlineImage record;
  ASSERT_TRUE(ParseInlineImage(content, position, record));
  EXPECT_EQ(record.Data, "x");
  const std::string real = DeflateString(std::string(12, 'q'));
  const std::string good = " /W 2 /H 2 /CS /RGB /BPC 8 /F /Fl ID " + real + "\nEI";
  position = 0;
  ASSERT_TRUE(ParseInlineImage(good + " ", position, record));
  EXPECT_EQ(record.Data, real + "\n");
}

}  // namespace
}  // namespace orv::pdx
