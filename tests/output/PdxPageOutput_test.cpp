#include "PdxPageOutput.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "PageFixture.h"
#include "PdxPageTree.h"
#include "Streams.h"

namespace {

using orv::pdx::PageOutputOption;
using orv::pdx::TPDFOutputKind;

struct TDrawn {
  int32_t result = 0;
  std::string bytes;
  std::string errorText;
};

// The first page of the document in the option's output at 72 dpi.
TDrawn Draw(orv::pdx::TPDFDocument& document, int32_t option) {
  orv::pdx::TPdxPageOutputRequest request;
  request.Options = option;
  request.DPI = 72;
  orv::TMemoryStream stream;
  TDrawn drawn;
  drawn.result = orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, drawn.errorText);
  drawn.bytes = stream.ToString();
  return drawn;
}

// A page wider than 16 bits of pixels is written in both forms, the Windows
// one with coarser logical units.
TEST(PdxPageOutput, MetafilesBeyondSixteenBitsAreWritten) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 40000 10]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  for (const TPDFOutputKind kind : {TPDFOutputKind::EnhancedMetafile, TPDFOutputKind::Metafile}) {
    const TDrawn drawn = Draw(document, PageOutputOption(kind));
    EXPECT_EQ(drawn.result, 1);
    EXPECT_FALSE(drawn.bytes.empty()) << static_cast<int>(kind);
    EXPECT_EQ(drawn.errorText, "");
  }
}

// Numbers beside the option table, the first past either end included, draw
// the page and write nothing; the error text names the number asked for.
TEST(PdxPageOutput, OptionsOutsideTheTableWriteNothingAndSaySo) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 20 10]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  struct Row {
    int32_t option;
    const char* errorText;
  };
  const Row rows[] = {
      {-1, "No writer for page output -1"},
      {10, "No writer for page output 10"},
      {42, "No writer for page output 42"},
      {INT32_MIN, "No writer for page output -2147483648"},
      {INT32_MAX, "No writer for page output 2147483647"},
  };
  for (const Row& row : rows) {
    const TDrawn drawn = Draw(document, row.option);
    EXPECT_EQ(drawn.result, 1) << row.option;
    EXPECT_EQ(drawn.bytes, "") << row.option;
    EXPECT_EQ(drawn.errorText, row.errorText);
  }
}

// Unknown numbers draw the bitmap as the picture options do: a page above
// the pixel budget raises for them, not for the EPS text.
TEST(PdxPageOutput, OptionsOutsideTheTableDrawTheBitmap) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 200000 200000]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  struct Row {
    int32_t option;
    bool raises;
  };
  const Row rows[] = {
      {PageOutputOption(TPDFOutputKind::Bitmap, orv::pdx::TPdxPictureFormat::Png), true},
      {PageOutputOption(TPDFOutputKind::EPS), false},
      {-1, true},
      {10, true},
  };
  for (const Row& row : rows) {
    bool raised = false;
    try {
      Draw(document, row.option);
    } catch (const std::exception&) {
      raised = true;
    }
    EXPECT_EQ(raised, row.raises) << row.option;
  }
}

}  // namespace
