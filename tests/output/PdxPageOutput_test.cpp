#include "PdxPageOutput.h"

#include <gtest/gtest.h>

#include <string>

#include "PageFixture.h"
#include "PdxPageTree.h"
#include "Streams.h"

namespace {

using orv::pdx::TPdxPageOutput;

// A page wider than 16 bits of pixels is written in both forms, the Windows
// one with coarser logical units.
TEST(PdxPageOutput, MetafilesBeyondSixteenBitsAreWritten) {
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 40000 10]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  struct Row {
    TPdxPageOutput option;
    bool written;
  };
  for (const Row row : {Row{TPdxPageOutput::EnhancedMetafile, true}, Row{TPdxPageOutput::WindowsMetafile, true}}) {
    orv::pdx::TPdxPageOutputRequest request;
    request.Options = static_cast<int32_t>(row.option);
    request.DPI = 72;
    orv::TMemoryStream stream;
    std::string errorText;
    EXPECT_EQ(orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, errorText), 1);
    EXPECT_EQ(stream.GetSize() > 0, row.written) << request.Options;
    EXPECT_EQ(errorText.empty(), row.written) << errorText;
  }
}

}  // namespace
