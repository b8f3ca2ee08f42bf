// Metafile pages as LibreOffice reads them, against the BMP page.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "LibreOffice.h"
#include "PageFixture.h"
#include "PdxPageOutput.h"
#include "PdxPageTree.h"
#include "PixelCompare.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;
using orv::pdx::TPdxPageOutput;

// Draws the page at 72 DPI in the chosen output format into a memory stream and returns its bytes.
// A result other than 1, or any error text, fails the test, but the bytes are still returned.
std::string DrawPage(orv::pdx::TPDFDocument& document, TPdxPageOutput option) {
  orv::pdx::TPdxPageOutputRequest request;
  request.Options = static_cast<int32_t>(option);
  request.DPI = 72;
  orv::TMemoryStream stream;
  std::string errorText;
  EXPECT_EQ(orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, errorText), 1);
  EXPECT_EQ(errorText, "");
  return stream.ToString();
}

// The picture's drawn part: LibreOffice places it on a sheet of its own.
orvtest::RgbImage Trimmed(const fs::path& picture, const fs::path& ppm) {
  // Flattening onto white and trimming to the drawn bounds compares pictures by content alone,
  // wherever they sit on their sheets; +repage drops the offset the trim leaves.
  orvtest::Run({"convert", picture.string(), "-background", "white", "-flatten", "-trim", "+repage", ppm.string()});
  return orvtest::ReadPpm(ppm);
}

TEST(PdxPageOutput, MetafilesImportIntoLibreOfficeAsThePage) {
  if (!orvtest::HaveTool("soffice") || !orvtest::HaveTool("convert"))
    GTEST_SKIP() << "LibreOffice or ImageMagick missing";
  // Colour blocks under strokes that reach past them.
  std::string content;
  // Eight blocks 30 wide and 160 high from y 20, fading from blue to red: block 0 is 0 0.3 1,
  // block 7 is 1 0.3 0.
  for (int i = 0; i < 8; ++i) {
    content += std::to_string(i / 7.0) + " 0.3 " + std::to_string(1 - i / 7.0) + " rg " + std::to_string(i * 30) +
               " 20 30 160 re f\n";
  }
  // A black V 4 wide, from (20,20) up to (140,180) and down to (260,20), crossing the blocks.
  content += "0 0 0 RG 4 w 20 20 m 140 180 l 260 20 l S";
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << >>", content), ""),
            orv::pdx::TPDFOpenResult::Opened);
  const fs::path dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "page.bmp", DrawPage(document, TPdxPageOutput::Bmp));
  // The trimmed BMP page is the reference that each metafile's read-back must match.
  const auto ours = Trimmed(dir / "page.bmp", dir / "page.ppm");
  const std::vector<fs::path> files = {dir / "windows.wmf", dir / "enhanced.emf"};
  orvtest::WriteFile(files[0], DrawPage(document, TPdxPageOutput::WindowsMetafile));
  orvtest::WriteFile(files[1], DrawPage(document, TPdxPageOutput::EnhancedMetafile));
  // pngs[i] is LibreOffice's conversion of files[i].
  const std::vector<fs::path> pngs = orvtest::ConvertWithOffice(files, "png");
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    // If the PNG is missing, LibreOffice could not import that metafile, and the ASSERT ends the
    // whole test without checking any later file.
    ASSERT_TRUE(fs::exists(pngs[i])) << "LibreOffice could not read it";
    const auto back = Trimmed(pngs[i], dir / (files[i].stem().string() + ".ppm"));
    const auto difference = orvtest::ComparePixels(back, ours);
    std::cout << files[i].filename() << " read back: MAE " << difference.meanAbsoluteError << ", far "
              << difference.farShareShifted << "\n";
    EXPECT_TRUE(orvtest::MatchesReference(difference));
  }
}

}  // namespace
