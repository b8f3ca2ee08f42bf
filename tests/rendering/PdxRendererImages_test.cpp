// Image XObjects in the renderer: the cache and the image-list output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "Bitmap.h"
#include "JpegImage.h"
#include "PageFixture.h"
#include "PdfFixture.h"

namespace orv::pdx {
namespace {

std::string ImageObject(int number, const std::string& entries, const std::string& data) {
  return std::to_string(number) + " 0 obj\n<< /Type /XObject /Subtype /Image " + entries + " /Length " +
         std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
}

// Each decode reads its image stream once.
void CountImageReads(orvtest::RenderedPage& page, int& reads) {
  page.renderer->OnBeforeStreamRead = [&reads](TPDFStream* stream, TPDFIndRef*) {
    if (stream && stream->Dictionary && stream->Dictionary->GetValue("Width")) ++reads;
  };
}

const char* kResources = "/MediaBox [0 0 100 100] /Resources << /XObject << /Im1 5 0 R >> >>";

TEST(PdxRendererImages, AnImageDrawnTwiceIsDecodedOnce) {
  const std::string grey = ImageObject(5, "/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                                       std::string("\x00\xFF", 2));
  orvtest::RenderedPage page(
      orvtest::PagePdf(kResources, "q 50 0 0 50 0 0 cm /Im1 Do Q q 50 0 0 50 50 50 cm /Im1 Do Q", grey));
  int reads = 0;
  CountImageReads(page, reads);
  page.Draw(72);
  EXPECT_EQ(page.renderer->ErrorText, "");
  EXPECT_EQ(reads, 1);
  // Both places are drawn: left half black in each square.
  EXPECT_EQ(page.Pixel(10, 75), 0x000000u);
  EXPECT_EQ(page.Pixel(60, 25), 0x000000u);
  EXPECT_EQ(page.Pixel(40, 75), 0xFFFFFFu);
}

// A small picture whose one-bit mask is thousands of pixels across, drawn
// forty times in little boxes: read once, and held near the size it covers.
TEST(PdxRendererImages, AHugeMaskDrawnManyTimesIsDecodedOnceAtItsPlacesSize) {
  const std::string objects =
      ImageObject(5, "/Width 2 /Height 2 /BitsPerComponent 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF0000 0000FF>] "
                     "/SMask 6 0 R", std::string("\x40\x80", 2)) +
      orvtest::FlateImageObject(6, "/Width 8000 /Height 1200 /BitsPerComponent 1 /ColorSpace /DeviceGray",
                                orvtest::CheckerBits(8000, 1200));
  std::string content;
  for (int i = 0; i < 40; ++i)
    content += "q 20 0 0 5 " + std::to_string(i % 4 * 25) + " " + std::to_string(i / 4 * 10) + " cm /Im1 Do Q ";
  orvtest::RenderedPage page(orvtest::PagePdf(kResources, content, objects));
  // The picture and its mask are each read once, whatever the number of draws.
  std::map<int, int> reads;
  page.renderer->OnBeforeStreamRead = [&reads](TPDFStream*, TPDFIndRef* reference) {
    if (reference) ++reads[reference->RefNumber];
  };
  page.Draw(72);
  EXPECT_EQ(page.renderer->ErrorText, "");
  EXPECT_EQ(reads[5], 1);
  EXPECT_EQ(reads[6], 1);
  // Picture and mask each less than twice the 20 × 5 pixels they cover.
  EXPECT_LE(page.renderer->PagePicturePixels(), 2 * (40 * 10));
  EXPECT_GT(page.renderer->PagePicturePixels(), 0);
  // Half the mask is opaque: the boxes are drawn, and nothing between them.
  EXPECT_NE(page.Pixel(10, 97), 0xFFFFFFu);
  EXPECT_EQ(page.Pixel(22, 97), 0xFFFFFFu);
}

// What a page's pictures hold is bounded: past it the page fails with its
// error text instead of exhausting memory.
TEST(PdxRendererImages, PicturesPastThePixelBudgetFailThePage) {
  const std::string huge = orvtest::FlateImageObject(
      5, "/Width 16385 /Height 8192 /BitsPerComponent 1 /ColorSpace /DeviceGray", std::string(16385 / 8 + 1, '\0')
      .append(std::string(size_t{2049} * 8191, '\0')));
  orvtest::RenderedPage page(orvtest::PagePdf(kResources, "q 16385 0 0 8192 0 0 cm /Im1 Do Q", huge));
  page.Draw(72);
  EXPECT_TRUE(page.renderer->ErrorText.starts_with("Rendering exception: Pictures of the page above the pixel budget"))
      << page.renderer->ErrorText;
  // Drawn at its place's size the same picture fits.
  orvtest::RenderedPage small(orvtest::PagePdf(kResources, "q 100 0 0 50 0 0 cm /Im1 Do Q", huge));
  small.Draw(72);
  EXPECT_EQ(small.renderer->ErrorText, "");
  EXPECT_EQ(small.Pixel(50, 75), 0x000000u);
}

// The renderer hands its read hooks to the image's decoder: a referenced
// soft mask is read between them, inside the image's own read.
TEST(PdxRendererImages, ReadHooksReachTheSoftMask) {
  const std::string one = "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray";
  orvtest::RenderedPage page(orvtest::PagePdf(
      kResources, "q 50 0 0 50 0 0 cm /Im1 Do Q",
      ImageObject(5, one + " /SMask 6 0 R", std::string(1, '\0')) + ImageObject(6, one, "\xFF")));
  std::string reads;
  page.renderer->OnBeforeStreamRead = [&](TPDFStream*, TPDFIndRef* reference) {
    reads += "<" + std::to_string(reference->RefNumber) + " ";
  };
  page.renderer->OnAfterStreamRead = [&](TPDFStream*, TPDFIndRef* reference) {
    reads += std::to_string(reference->RefNumber) + "> ";
  };
  page.Draw(72);
  EXPECT_NE(reads.find("<5 <6 6> 5> "), std::string::npos) << reads;
}

// The image-list output keeps a JPEG's bytes as they are, with the corners
// of the unit square where the page puts them (this output sees user space).
TEST(PdxRendererImages, ImageListKeepsJpegBytesAndCorners) {
  TBitmap bitmap(8, 8);
  bitmap.FillRect(0, 0, 8, 8, 0x3366CC);
  const auto encoded = EncodeJpeg(bitmap, 90);
  const std::string jpeg(encoded.begin(), encoded.end());
  const std::string image =
      ImageObject(5, "/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", jpeg);
  orvtest::RenderedPage page(orvtest::PagePdf(kResources, "q 40 0 0 20 10 30 cm /Im1 Do Q", image));
  page.renderer->Kind = TPDFOutputKind::ImageList;
  page.Draw(72);
  ASSERT_EQ(page.renderer->ImageList.Items.size(), 1u);
  const TPDFImageListItem& item = page.renderer->ImageList.Items[0];
  EXPECT_EQ(item.Kind, TPDFImageListKind::Jpeg);
  EXPECT_EQ(item.Data, jpeg);
  EXPECT_EQ(item.Width, 8);
  EXPECT_DOUBLE_EQ(item.BottomLeft.X, 10);
  EXPECT_DOUBLE_EQ(item.BottomLeft.Y, 30);
  EXPECT_DOUBLE_EQ(item.TopRight.X, 50);
  EXPECT_DOUBLE_EQ(item.TopRight.Y, 50);
}

// A JBIG2 page of 16 × 8 that is black throughout: its page information
// alone, with black as the default pixel.
std::string BlackJbig2Page() {
  const std::string information = std::string("\0\0\0\x10" "\0\0\0\x08", 8) + std::string(8, '\0') + "\x04" +
                                  std::string(2, '\0');
  return std::string("\0\0\0\0\x30\0\x01\0\0\0\x13", 11) + information +
         std::string("\0\0\0\x01\x31\0\x01\0\0\0\0", 11);
}

// The image list holds every stencil as the two-colour PNG it is drawn
// from, whatever filter its bits came through.
TEST(PdxRendererImages, ImageListHoldsStencilsAsTwoColourPngs) {
  const std::string stencil = "/Width 16 /Height 8 /ImageMask true /BitsPerComponent 1";
  struct Case {
    std::string entries, data;
    const char* why;
  } cases[] = {
      {stencil, std::string(16, '\x0F'), "stored samples"},
      {stencil + " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 16 >>", orvtest::Group4Bar(false),
       "fax data"},
      {stencil + " /Filter /JBIG2Decode", BlackJbig2Page(), "JBIG2 data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::RenderedPage page(orvtest::PagePdf(kResources, "q 40 0 0 20 10 30 cm /Im1 Do Q",
                                                ImageObject(5, c.entries, c.data)));
    page.renderer->Kind = TPDFOutputKind::ImageList;
    page.Draw(72);
    ASSERT_EQ(page.renderer->ImageList.Items.size(), 1u);
    const std::string& data = page.renderer->ImageList.Items[0].Data;
    EXPECT_TRUE(data.starts_with("\x89PNG\r\n\x1A\n")) << data.substr(0, 2);
    const size_t palette = data.find("PLTE");
    EXPECT_TRUE(palette != std::string::npos && palette >= 4 &&
                data.compare(palette - 4, 4, std::string("\0\0\0\x06", 4)) == 0)
        << "a palette of two entries";
  }
}

// A stencil painted twice from the cache takes each fill colour; reduced to
// its place, over the share of each cell it paints.
TEST(PdxRendererImages, StencilPaintsInEachFillColour) {
  struct Case {
    std::string stencil;
    uint32_t red, blue;  // red in the low byte
    const char* why;
  } cases[] = {
      {ImageObject(5, "/Width 1 /Height 1 /ImageMask true /BitsPerComponent 1", std::string("\x00", 1)), 0x0000FF,
       0xFF0000, "one sample"},
      // 200 × 200 columns, painted and not in turn, drawn on 50 × 50 pixels.
      {orvtest::FlateImageObject(5, "/Width 200 /Height 200 /ImageMask true /BitsPerComponent 1",
                                 std::string(200 * 25, '\x55')),
       0x8080FF, 0xFF8080, "half of each cell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    orvtest::RenderedPage page(orvtest::PagePdf(
        kResources, "1 0 0 rg q 50 0 0 50 0 0 cm /Im1 Do Q 0 0 1 rg q 50 0 0 50 50 50 cm /Im1 Do Q", c.stencil));
    page.Draw(72);
    for (const auto& [x, y, colour] : {std::tuple{25, 75, c.red}, {75, 25, c.blue}}) {
      const uint32_t pixel = page.Pixel(x, y);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(pixel >> shift & 0xFF, colour >> shift & 0xFF, 2) << x << "," << y;
    }
    EXPECT_EQ(page.Pixel(75, 75), 0xFFFFFFu);
  }
}

// A stencil whose JPEG data the codec refuses paints nothing: the red under
// it stays, where a refused picture would cover it in white.
TEST(PdxRendererImages, ARefusedJpegStencilLeavesWhatIsUnderIt) {
  orv::TBitmap black(16, 16);
  black.FillRect(0, 0, 16, 16, 0);
  const auto jpeg = orv::EncodeJpeg(black, 90);
  const std::string stencil =
      ImageObject(5, "/Width 16 /Height 16 /ImageMask true /BitsPerComponent 1 /Filter /DCTDecode",
                  std::string(reinterpret_cast<const char*>(jpeg.data()), 30));
  orvtest::RenderedPage page(
      orvtest::PagePdf(kResources, "1 0 0 rg 0 0 100 100 re f 0 0 1 rg q 60 0 0 60 20 20 cm /Im1 Do Q", stencil));
  page.Draw(72);
  EXPECT_EQ(page.Pixel(50, 50), 0x0000FFu);  // red in the low byte
}

}  // namespace
}  // namespace orv::pdx
