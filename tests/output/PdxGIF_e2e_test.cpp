// GIF pages read back by ImageMagick against the bitmaps they were made from.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "Bitmap.h"
#include "PageFixture.h"
#include "PdxGIF.h"
#include "PdxPageOutput.h"
#include "PdxPageTree.h"
#include "PixelCompare.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace {

// Copies the source first, because SetBitmap turns the bitmap it is given into 24 bits. The GIF is
// then converted to PPM by ImageMagick and read back, so the file is checked by a separate
// decoder.
orvtest::RgbImage ReadBack(const orv::TBitmap& source, const std::filesystem::path& dir, const std::string& name) {
  orv::TBitmap copy(source.Width(), source.Height());
  copy.Draw(0, 0, source);
  orv::pdx::TPDFGIFWriter writer;
  writer.SetBitmap(copy);
  orv::TMemoryStream stream;
  writer.SaveToStream(stream);
  orvtest::WriteFile(dir / (name + ".gif"), stream.ToString());
  orvtest::Run({"convert", (dir / (name + ".gif")).string(), (dir / (name + ".ppm")).string()});
  return orvtest::ReadPpm(dir / (name + ".ppm"));
}

TEST(PdxGIF, RenderedPageReadsBackWithinTheTolerance) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  // 300 colours in a grid, more than a GIF holds, under anti-aliased strokes.
  std::string content;
  // Twenty by fifteen cells give 300 fill colours. Each cell is 15 wide and 13.4 high, so together
  // they cover the 300 by 200 page (15 × 20 = 300, 13.4 × 15 = 201).
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 15; ++j) {
      content += std::to_string(i / 19.0) + " " + std::to_string(j / 14.0) + " " + std::to_string((i + j) % 3 / 2.0) +
                 " rg " + std::to_string(i * 15) + " " + std::to_string(j * 13.4) + " 15 13.4 re f\n";
    }
  }
  content += "0 0 0 RG 3 w 20 20 m 120 180 l 220 20 l S 1 1 1 RG 1 w 150 100 m 250 190 280 10 290 100 c h S";
  orvtest::RenderedPage page(orvtest::PagePdf("/MediaBox [0 0 300 200] /Resources << >>", content));
  page.Draw(96);
  const auto ours = orvtest::FromBitmap(page.renderer->WorkBitmap());
  const auto back = ReadBack(page.renderer->WorkBitmap(), orvtest::ScratchDir(), "page");
  ASSERT_EQ(back.width, ours.width);
  ASSERT_EQ(back.height, ours.height);
  const auto difference = orvtest::ComparePixels(back, ours);
  std::cout << "GIF against the bitmap: MAE " << difference.meanAbsoluteError << "\n";
  // A mean absolute error of up to 8 allows for the colours that must be merged to fit the
  // palette.
  EXPECT_LE(difference.meanAbsoluteError, 8);
}

// 256 colours scattered so that the codes widen to 12 bits and the string
// table is cleared several times: the indices must come back exactly.
TEST(PdxGIF, PictureOfAtMost256ColoursReadsBackExactly) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  orv::TBitmap picture(300, 300);
  // The fixed seed makes the noise the same on every run; k takes bits 16 to 23 of the linear
  // congruential state.
  uint32_t seed = 12345;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 300; ++x) {
      seed = seed * 1103515245 + 12345;
      const int k = static_cast<int>(seed >> 16 & 255);
      // Three bits scaled by 36 (0 to 252), three more by 36, and the top two by 85 (0 to 255)
      // give 8 × 8 × 4 = 256 distinct colours, so every colour fits the palette exactly.
      picture.SetPixel(x, y, (k & 7) * 36 | ((k >> 3) & 7) * 36 << 8 | (k >> 6) * 85 << 16);
    }
  }
  const auto back = ReadBack(picture, orvtest::ScratchDir(), "noise");
  const auto original = orvtest::FromBitmap(picture);
  ASSERT_EQ(back.width, 300);
  EXPECT_EQ(back.rgb, original.rgb);
}

TEST(PdxGIF, PageOutputSixWritesAGifOfThePage) {
  if (!orvtest::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  orv::pdx::TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(orvtest::PagePdf("/MediaBox [0 0 144 72]", ""), ""),
            orv::pdx::TPDFOpenResult::Opened);
  orv::pdx::TPdxPageOutputRequest request;
  // Bitmap output with the GIF picture format; at 72 the 144 by 72 point page is expected as a 144
  // by 72 pixel GIF.
  request.Options = orv::pdx::PageOutputOption(orv::pdx::TPDFOutputKind::Bitmap, orv::pdx::TPdxPictureFormat::Gif);
  request.DPI = 72;
  orv::TMemoryStream stream;
  std::string errorText;
  EXPECT_EQ(orv::pdx::DrawPageToStream(document.GetPageTree(), request, stream, errorText), 1);
  EXPECT_EQ(errorText, "");
  const auto dir = orvtest::ScratchDir();
  orvtest::WriteFile(dir / "page.gif", stream.ToString());
  const auto identify = orvtest::Run({"convert", (dir / "page.gif").string(), "-format", "%m %w %h", "info:"});
  EXPECT_EQ(identify.output, "GIF 144 72");
}

}  // namespace
