/*
 * Tests TPdxFacade in process. The areas covered are the blank document a fresh facade holds,
 * failed opens that keep the current selection, page drawing with clamped page numbers and DPI
 * multiplied by Scale, and each page output kind and picture format. It also covers the error and
 * damage texts, object identifiers and font selection. Most tests draw into a TMemoryStream and
 * read back the BMP header or decode the picture. The documents are small PDFs built from
 * templates and written to the scratch folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "GpPngCodec.h"
#include "GpTiffCodec.h"
#include "JpegImage.h"
#include "PdfFixture.h"
#include "PdxFacade.h"
#include "PdxPageOutput.h"
#include "PdxPNG.h"
#include "PdxPageTree.h"
#include "PdxRenderer.h"
#include "Streams.h"
#include "Subprocess.h"
#include "TestPaths.h"

namespace orv::pdx {
namespace {

namespace fs = std::filesystem;

// A file of the test's scratch folder (removed with the folder).
std::string ScratchFile(const fs::path& dir, const std::string& name, std::string_view data) {
  // The data is written under dir, and its path is returned as a string for OpenDocumentFile.
  orvtest::WriteFile(dir / name, data);
  return (dir / name).string();
}

// The page output the application draws.
constexpr int32_t kBmpOption = PageOutputOption(TPDFOutputKind::Bitmap, TPdxPictureFormat::Bmp);

// Page 1 inherits 612x792 from the tree. Page 2 has its own 300x200 box, and page 3 is 100x50
// turned by /Rotate 90.
std::string ThreePagePdf() {
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 5 0 R] /MediaBox [0 0 612 792] >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R >> endobj\n"
      "4 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] >> endobj\n"
      "5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 50] /Rotate 90 >> endobj\n"
      "{{xref}}trailer << /Size 6 /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// A size of zero in both fields means the bytes were not a BMP.
struct TBmpSize {
  int32_t Width = 0;
  int32_t Height = 0;
};

TBmpSize SizeOfBmp(TMemoryStream& stream) {
  const std::string bytes = stream.ToString();
  // Reading the height at bytes 22 to 25 needs at least 26 bytes and the "BM" signature.
  if (bytes.size() < 26 || bytes.compare(0, 2, "BM") != 0) return {};
  const auto field = [&](size_t at) {
    // The field is a little-endian 32-bit value. The top byte is widened to uint32_t before the
    // 24-bit shift so that the shift does not overflow an int.
    return static_cast<int32_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
  };
  const int32_t height = field(22);
  // The width is at offset 18. A negative height marks a top-down BMP, so its absolute value is
  // used.
  return {field(18), height < 0 ? -height : height};
}

TBmpSize Draw(TPdxFacade& facade, int32_t dpi, int32_t page) {
  TMemoryStream bmp;
  // On failure, the renderer's error text is printed with the expectation.
  EXPECT_EQ(facade.DrawPageToStream(dpi, page, kBmpOption, bmp), 1)
      << facade.RenderErrorText;
  return SizeOfBmp(bmp);
}

// The blank page is 612x792 points; at 96 DPI that is 612·96/72 = 816 by 792·96/72 = 1056 pixels.
TEST(PdxFacade, AFreshFacadeHoldsTheBlankOnePageDocument) {
  TPdxFacade facade;
  EXPECT_EQ(facade.LastError(), kPdxErrorNone);
  EXPECT_EQ(facade.CountPages(), 1);
  EXPECT_EQ(facade.ActivePageNumber(), 1);
  ASSERT_EQ(facade.Documents().size(), 1u);
  TPDFDocument* blank = facade.SelectedDocument();
  auto* info = blank->GetInfo();
  auto* producer = PdxCast<TPDFString>(info->GetValue("Producer", true));
  ASSERT_NE(producer, nullptr);
  // The producer must begin with the fixed prefix followed by an opening parenthesis.
  EXPECT_EQ(producer->Value.rfind("Dirar AVI Divuvev 8.13 (", 0), 0u) << producer->Value;
  auto* created = PdxCast<TPDFString>(info->GetValue("CreationDate", true));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Value.rfind("D:", 0), 0u);
  EXPECT_NE(blank->GetXMPText().find("Dirar AVI Divuvev"), std::string::npos) << "Info is kept in step with XMP";
  const TBmpSize size = Draw(facade, 96, 1);
  EXPECT_EQ(size.Width, 816);
  EXPECT_EQ(size.Height, 1056);
}

TEST(PdxFacade, FailedOpensKeepTheSelectionAndSayWhy) {
  const fs::path dir = orvtest::ScratchDir();
  const std::string text = ScratchFile(dir, "not-a-pdf.pdf", "This is plain text, not a PDF file.\n");
  const std::string pdf = ScratchFile(dir, "three.pdf", ThreePagePdf());
  struct Row {
    std::string file;
    int32_t error;
    const char* why;
  };
  const Row rows[] = {
      {text, kPdxErrorUnreadable, "text with a .pdf name"},
      {text + ".missing", kPdxErrorUnreadable, "a missing file"},
      {dir.string(), kPdxErrorUnreadable, "a folder"},
  };
  TPdxFacade facade;
  // A three-page document is opened first, so each failed open below can be seen to leave it
  // selected.
  ASSERT_EQ(facade.OpenDocumentFile(pdf, ""), 1);
  for (const Row& row : rows) {
    EXPECT_EQ(facade.OpenDocumentFile(row.file, ""), 0) << row.why;
    EXPECT_EQ(facade.LastError(), row.error) << row.why;
    EXPECT_EQ(facade.CountPages(), 3) << row.why << ": the previous document stays selected";
  }
  // The list holds the blank document and the three-page one; failed opens add nothing.
  EXPECT_EQ(facade.Documents().size(), 2u);
  EXPECT_EQ(facade.OpenDocumentFile(pdf, ""), 1);
  EXPECT_EQ(facade.LastError(), kPdxErrorNone) << "a good open clears the last error";
}

TEST(PdxFacade, AFileDatedOutsideTheFileDateRangeOpens) {
  const std::string pdf = ScratchFile(orvtest::ScratchDir(), "far-future.pdf", ThreePagePdf());
  for (const int years : {-60, 200}) {
    // The file time is set about 60 years back and about 200 years ahead (366 days a year), and
    // the file must open either way.
    fs::last_write_time(pdf, fs::file_time_type::clock::now() + std::chrono::hours(24 * 366 * years));
    TPdxFacade facade;
    EXPECT_EQ(facade.OpenDocumentFile(pdf, ""), 1) << years;
    EXPECT_EQ(facade.LastError(), kPdxErrorNone) << years;
    EXPECT_EQ(facade.CountPages(), 3) << years;
  }
}

TEST(PdxFacade, DrawsTheClampedPageAndKeepsTheSelection) {
  const std::string pdf = ScratchFile(orvtest::ScratchDir(), "three.pdf", ThreePagePdf());
  TPdxFacade facade;
  ASSERT_EQ(facade.OpenDocumentFile(pdf, ""), 1);
  ASSERT_EQ(facade.ActivatePage(2), 1);
  struct Row {
    int32_t dpi, page, width, height;
    const char* why;
  };
  // Page 0 is treated as page 1: 612x792 at 96 DPI gives 816x1056, and at 100 DPI gives 850x1100.
  // Page 99 is treated as the last page, whose 100x50 box turned by 90 degrees draws as 50x100.
  const Row rows[] = {
      {96, 0, 816, 1056, "page 0 is page 1, box inherited from the tree"},
      {100, 1, 850, 1100, "100 DPI"},
      {72, 2, 300, 200, "the page's own box"},
      {72, 99, 50, 100, "past the end is the last page, turned by /Rotate 90"},
  };
  for (const Row& row : rows) {
    const TBmpSize size = Draw(facade, row.dpi, row.page);
    EXPECT_EQ(size.Width, row.width) << row.why;
    EXPECT_EQ(size.Height, row.height) << row.why;
    // Drawing any page leaves the active page, set to 2 above, unchanged.
    EXPECT_EQ(facade.ActivePageNumber(), 2) << row.why;
  }
  facade.Scale = 2;
  // 36 DPI times Scale 2 is 72 DPI, and page 2 is 300 points wide, so the width is 300 pixels.
  EXPECT_EQ(Draw(facade, 36, 2).Width, 300) << "the DPI is multiplied by the scale";
}

TEST(PdxFacade, OutputsWithoutAWriterWriteNothingAndSaySo) {
  TPdxFacade facade;
  TMemoryStream out;
  // Option 42 has no writer. The call still returns 1, but the stream stays empty and the error
  // text names the missing writer.
  EXPECT_EQ(facade.DrawPageToStream(96, 1, 42, out), 1);
  EXPECT_EQ(out.GetSize(), 0);
  EXPECT_NE(facade.RenderErrorText.find("No writer for page output"), std::string::npos);
}

TEST(PdxFacade, MetafileOutputsWriteTheirForms) {
  struct Row {
    TPDFOutputKind kind;
    size_t at;
    std::string magic;
    const char* why;
  };
  const Row rows[] = {
      {TPDFOutputKind::Metafile, 0, "\xD7\xCD\xC6\x9A", "a placeable Windows metafile"},
      {TPDFOutputKind::EnhancedMetafile, 40, " EMF", "an enhanced metafile's header"},
  };
  TPdxFacade facade;
  for (const Row& row : rows) {
    TMemoryStream out;
    // PageOutputOption is given only the kind here, with no picture format.
    EXPECT_EQ(facade.DrawPageToStream(96, 1, PageOutputOption(row.kind), out), 1);
    EXPECT_EQ(facade.RenderErrorText, "") << row.why;
    EXPECT_EQ(out.ToString().substr(row.at, 4), row.magic) << row.why;
  }
}

TEST(PdxFacade, MetafileCanvasAndEpsPagesAreWrittenByTheRenderer) {
  TPdxFacade facade;
  TMemoryStream metafile;
  // The GDI+ metafile kind also yields an enhanced metafile header at offset 40.
  EXPECT_EQ(facade.DrawPageToStream(96, 1, PageOutputOption(TPDFOutputKind::GDIPlusMetafile), metafile), 1);
  EXPECT_EQ(facade.RenderErrorText, "");
  EXPECT_EQ(metafile.ToString().substr(40, 4), " EMF") << "an enhanced metafile's header";
  TMemoryStream html;
  EXPECT_EQ(facade.DrawPageToStream(96, 1, PageOutputOption(TPDFOutputKind::HTML5), html), 1);
  EXPECT_EQ(facade.RenderErrorText, "");
  // The canvas takes the blank page's size at 96 DPI, 816x1056.
  EXPECT_NE(html.ToString().find("<canvas id=\"PdxCanvas\" width=\"816\" height=\"1056\">"), std::string::npos)
      << html.ToString();
  TMemoryStream eps;
  EXPECT_EQ(facade.DrawPageToStream(96, 1, PageOutputOption(TPDFOutputKind::EPS), eps), 1);
  EXPECT_EQ(facade.RenderErrorText, "");
  EXPECT_EQ(eps.ToString().rfind("%!PS-Adobe", 0), 0u) << eps.ToString().substr(0, 200);
  EXPECT_NE(eps.ToString().find("%%EOF"), std::string::npos);
}

// The facade's picture is the renderer's own, drawn with the settings the
// facade hands over: clip and dash draw only through GDI+.
TEST(PdxFacade, PagesAreTheRenderersPictureWithContent) {
  // The clip keeps a 100x100 square, so the 200-wide red fill shows only on its left half. A
  // 10-wide blue stroke runs at y = 80 with 20-on, 20-off dashes.
  const std::string content =
      "q 0 0 100 100 re W n 1 0 0 rg 0 0 200 100 re f Q 0 0 1 RG 10 w [20 20] 0 d 0 80 m 200 80 l S";
  const std::string pdf = orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Count 1 /Kids [3 0 R] >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >> endobj\n"
      "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content + "\nendstream endobj\n"
      "{{xref}}trailer << /Size 5 /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  TPdxFacade facade;
  ASSERT_EQ(facade.OpenDocumentFile(ScratchFile(orvtest::ScratchDir(), "content.pdf", pdf), ""), 1);
  TMemoryStream bmp;
  ASSERT_EQ(facade.DrawPageToStream(72, 1, kBmpOption, bmp), 1);
  EXPECT_EQ(facade.RenderErrorText, "");
  TBitmap picture;
  picture.LoadFromBytes(std::span(bmp.Memory(), static_cast<size_t>(bmp.GetSize())));
  struct Row {
    int x, y;
    TColor color;
    const char* why;
  };
  // The colors are TColor values in BGR order, so red is 0x0000FF and blue is 0xFF0000. On this
  // 100-point-high page at 72 DPI, PDF y = 80 is row 20. At that row, x = 10 falls in the first
  // dash and x = 30 falls in the gap above the red.
  const Row rows[] = {
      {50, 50, 0x0000FF, "red inside the clip"},
      {150, 50, clWhite, "white outside it"},
      {10, 20, 0xFF0000, "a dash"},
      {30, 20, 0x0000FF, "a gap shows the red below"},
  };
  for (const Row& row : rows) EXPECT_EQ(picture.Pixel(row.x, row.y) & 0xFFFFFF, row.color) << row.why;

  // The same page is drawn straight by a TPDFRenderer given the facade's RenderSettings, and the
  // facade's BMP must match its bytes exactly.
  TPDFDocument document;
  ASSERT_EQ(document.OpenFromText(pdf, ""), TPDFOpenResult::Opened);
  TPDFRenderer renderer(nullptr);
  renderer.Page = document.GetPageTree().GetPage(1);
  renderer.GDIPlusSettings = facade.RenderSettings;
  renderer.DrawPage();
  const std::vector<uint8_t> expected = renderer.WorkBitmap().SaveToBytes();
  EXPECT_EQ(bmp.ToString(), std::string(expected.begin(), expected.end()));
}

TEST(PdxFacade, PngOutputRecordsTheResolution) {
  TPdxFacade facade;
  const TBmpSize bmp = Draw(facade, 72, 1);
  TMemoryStream out;
  ASSERT_EQ(facade.DrawPageToStream(72, 1, PageOutputOption(TPDFOutputKind::Bitmap, TPdxPictureFormat::Png), out), 1);
  out.SetPosition(0);
  TPNGReader png;
  png.LoadFromStream(out);
  EXPECT_EQ(int32_t(png.Width), bmp.Width);
  EXPECT_EQ(int32_t(png.Height), bmp.Height);
  // 2835 pixels a metre is 72.009 DPI, which reads back as 72. Color type 2 is PNG truecolor RGB
  // without alpha.
  EXPECT_EQ(png.DpiX, 72u) << "2835 pixels a metre";
  EXPECT_EQ(png.ColorType, 2);
  // The pngcheck check runs only where that tool is installed.
  if (orvtest::HaveTool("pngcheck")) {
    const auto path = orvtest::ScratchDir() / "page.png";
    orvtest::WriteFile(path, out.ToString());
    EXPECT_EQ(orvtest::Run({"pngcheck", "-q", path.string()}).exitCode, 0);
  }
}

// The picture outputs carry the page's own pixels: PNG and TIFF exactly,
// JPEG at quality 90 with a peak signal-to-noise ratio of at least 35 dB.
TEST(PdxFacade, PictureOutputsCarryThePagesPixels) {
  // A document page: lines of text, a rule and a pale box.
  const std::string content =
      "0.9 0.95 1 rg 10 10 180 30 re f 0.5 G 1 w 10 60 m 190 60 l S 0 g BT /F1 11 Tf 12 84 Td "
      "(A page of text and shapes) Tj 0 -14 Td (converted to a picture) Tj 0 -40 Td (inside a pale box) Tj ET";
  const std::string pdf = orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Count 1 /Kids [3 0 R] >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R /Resources << /Font << /F1 "
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >> endobj\n"
      "4 0 obj << /Length " + std::to_string(content.size()) + " >> stream\n" + content + "\nendstream endobj\n"
      "{{xref}}trailer << /Size 5 /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
  TPdxFacade facade;
  ASSERT_EQ(facade.OpenDocumentFile(ScratchFile(orvtest::ScratchDir(), "picture.pdf", pdf), ""), 1);
  // The quality is set before drawing because it applies to the JPEG output below.
  facade.JPEGQuality = 90;
  auto draw = [&](TPdxPictureFormat format) {
    TMemoryStream out;
    EXPECT_EQ(facade.DrawPageToStream(72, 1, PageOutputOption(TPDFOutputKind::Bitmap, format), out), 1);
    EXPECT_EQ(facade.RenderErrorText, "");
    return std::vector<uint8_t>(out.Memory(), out.Memory() + out.GetSize());
  };
  TBitmap page;
  // The BMP is the reference picture. At 72 DPI the 200-point box is 200 pixels wide.
  page.LoadFromBytes(draw(TPdxPictureFormat::Bmp));
  ASSERT_EQ(page.Width(), 200);
  // Alpha is masked off, so only the color channels are compared.
  const auto rgb = [](uint32_t argb) { return argb & 0xFFFFFF; };
  const auto pageRgb = [&](int x, int y) { return rgb(ArgbFromColor(page.Pixel(x, y))); };
  for (const TPdxPictureFormat format : {TPdxPictureFormat::Png, TPdxPictureFormat::Tiff}) {
    const std::vector<uint8_t> bytes = draw(format);
    const auto pixels = format == TPdxPictureFormat::Png ? DecodePng(bytes) : DecodeTiff(bytes);
    ASSERT_TRUE(pixels) << static_cast<int>(format);
    ASSERT_EQ(pixels->Width, page.Width());
    ASSERT_EQ(pixels->Height, page.Height());
    int differing = 0;
    for (int y = 0; y < page.Height(); ++y)
      for (int x = 0; x < page.Width(); ++x)
        differing += rgb(pixels->Argb[static_cast<size_t>(y * page.Width() + x)]) != pageRgb(x, y);
    EXPECT_EQ(differing, 0) << "format " << static_cast<int>(format);
  }
  const std::unique_ptr<TBitmap> jpeg = DecodeJpeg(draw(TPdxPictureFormat::Jpeg));
  ASSERT_TRUE(jpeg);
  ASSERT_EQ(jpeg->Width(), page.Width());
  double squares = 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x)
      for (int shift : {0, 8, 16}) {
        // The difference is taken per channel, at shifts 0, 8 and 16, between the BMP and the
        // decoded JPEG.
        const double d = double(pageRgb(x, y) >> shift & 0xFF) - double(rgb(ArgbFromColor(jpeg->Pixel(x, y))) >> shift & 0xFF);
        squares += d * d;
      }
  // The mean squared error is averaged over three samples per pixel. Meeting 35 dB needs an MSE at
  // or below 65025/10^3.5 ≈ 20.6; an MSE of 0 gives an infinite ratio and passes.
  const double mse = squares / (3.0 * page.Width() * page.Height());
  EXPECT_GE(10 * std::log10(255.0 * 255.0 / mse), 35.0);
  // The page is not blank: the check above would hold trivially.
  EXPECT_NE(pageRgb(20, 75), 0xFFFFFFu);
}

TEST(PdxFacade, JpegAndTiffOutputsWriteTheirFiles) {
  const struct {
    TPdxPictureFormat format;
    std::string_view magic;
  } rows[] = {{TPdxPictureFormat::Jpeg, "\xFF\xD8\xFF"}, {TPdxPictureFormat::Tiff, std::string_view("II*\0", 4)}};
  // A fresh facade is used for each format, drawing its blank page at 96 DPI, and the first bytes
  // are compared with the format's signature.
  for (const auto& row : rows) {
    TPdxFacade facade;
    TMemoryStream out;
    EXPECT_EQ(facade.DrawPageToStream(96, 1, PageOutputOption(TPDFOutputKind::Bitmap, row.format), out), 1);
    ASSERT_GT(out.GetSize(), static_cast<int64_t>(row.magic.size()));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(out.Memory()), row.magic.size()), row.magic);
    EXPECT_EQ(facade.RenderErrorText, "");
  }
}

TEST(PdxFacade, AFailedDrawLeavesTheErrorText) {
  TPdxFacade facade;
  TMemoryStream out;
  // At 1,000,000 DPI the 612-point page would be 8,500,000 pixels wide. The draw returns 0 and
  // leaves error text, and the active page stays 1.
  EXPECT_EQ(facade.DrawPageToStream(1'000'000, 1, 0, out), 0) << "a bitmap beyond the image limits";
  EXPECT_FALSE(facade.RenderErrorText.empty());
  EXPECT_EQ(facade.ActivePageNumber(), 1);
}

// Page 1 draws twice a JPEG picture whose data is cut short; page 2 draws
// nothing.
std::string DamagedPicturePdf() {
  // The picture's data is only 6 bytes long, under its /DCTDecode filter. Page 2 has no contents
  // and inherits the 100x100 box.
  return orvtest::FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
      "2 0 obj << /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 100 100] >> endobj\n"
      "3 0 obj << /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << /XObject << /Im 6 0 R >> >> >> endobj\n"
      "4 0 obj << /Type /Page /Parent 2 0 R >> endobj\n"
      "5 0 obj << /Length 34 >> stream\n"
      "q 50 0 0 50 0 0 cm /Im Do /Im Do Q\n"
      "endstream endobj\n"
      "6 0 obj << /Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
      "/Filter /DCTDecode /Length 6 >> stream\n"
      "\xFF\xD8\xFF\xDB\x7F\x7F\n"
      "endstream endobj\n"
      "{{xref}}trailer << /Size 7 /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

// The error text stays the renderer's own; what the page skipped as damaged
// is read from the document's report, for that page alone.
TEST(PdxFacade, TheDamageTextSaysWhatTheLatestPageSkipped) {
  const std::string pdf = ScratchFile(orvtest::ScratchDir(), "damaged.pdf", DamagedPicturePdf());
  TPdxFacade facade;
  ASSERT_EQ(facade.OpenDocumentFile(pdf, ""), 1);
  const std::string skipped = "Damaged data skipped: JPEG pictures left out 1";
  struct Row {
    int32_t page;
    std::string damage;
    const char* why;
  };
  // The picture is decoded once per drawing even though it is painted twice, so each drawing of
  // page 1 reports 1. Page 2's drawing clears the text.
  const Row rows[] = {
      {1, skipped, "decoded once a rendering, drawn twice"},
      {1, skipped, "the next drawing counts its own"},
      {2, "", "a page without damage"},
  };
  for (const Row& row : rows) {
    TMemoryStream out;
    EXPECT_EQ(facade.DrawPageToStream(72, row.page, kBmpOption, out), 1) << row.why;
    EXPECT_EQ(facade.RenderErrorText, "") << row.why;
    EXPECT_EQ(facade.RenderDamageText, row.damage) << row.why;
  }
  // The document's own count adds up the two drawings of page 1, while the damage text shows only
  // the latest page's count.
  EXPECT_EQ(facade.SelectedDocument()->Damage.Count(TPDFDamageKind::JpegPicture), 2u);
}

TEST(PdxFacade, IdentifiersNameRegisteredObjects) {
  TPdxFacade facade;
  const std::string pdf = ScratchFile(orvtest::ScratchDir(), "three.pdf", ThreePagePdf());
  ASSERT_EQ(facade.OpenDocumentFile(pdf, ""), 1);
  TPDFDocument* blank = facade.Documents()[0].get();
  TPDFDocument* opened = facade.Documents()[1].get();
  // Identifiers are handed out in registration order from kPdxIdBase, and registering the same
  // object again returns its first identifier.
  EXPECT_EQ(facade.RegisterObject(blank), kPdxIdBase) << "the blank document was registered first";
  EXPECT_EQ(facade.RegisterObject(opened), kPdxIdBase + 1);
  EXPECT_EQ(facade.RegisterObject(blank), kPdxIdBase) << "registering again gives the same identifier";
  // A null object gets 0, and looking up 0 or an identifier never handed out finds nothing.
  EXPECT_EQ(facade.RegisterObject(static_cast<TPDFDocument*>(nullptr)), 0);
  EXPECT_EQ(facade.DocumentById(0), nullptr);
  EXPECT_EQ(facade.DocumentById(kPdxIdBase + 7), nullptr);
  // A document's identifier does not find a font; the lookup is by kind as well as by number.
  EXPECT_EQ(facade.FontById(kPdxIdBase), nullptr) << "a document is no font";
  // Activating the blank document's identifier selects it, so the count falls back to its single
  // page.
  EXPECT_EQ(facade.ActivateDocument(kPdxIdBase), 1);
  EXPECT_EQ(facade.CountPages(), 1);
}

TEST(PdxFacade, SettingAFontSizeAddsHelveticaToThePage) {
  TPdxFacade facade;
  EXPECT_EQ(facade.FontSize(), 0) << "no font until one is set";
  // Setting a size with no font selected picks Helvetica. The font is added to the current page's
  // /Resources /Font dictionary under the font's ResourceName.
  EXPECT_EQ(facade.SetFontSize(10), 1);
  ASSERT_NE(facade.SelectedFont, nullptr);
  EXPECT_EQ(facade.SelectedFont->BaseFont, "Helvetica");
  EXPECT_EQ(facade.FontSize(), 10);
  TPDFPageTree& tree = facade.SelectedDocument()->GetPageTree();
  auto* resources = PdxCast<TPDFDictionary>(tree.Page->GetValue("Resources", true));
  ASSERT_NE(resources, nullptr);
  auto* fonts = PdxCast<TPDFDictionary>(resources->GetValue("Font", true));
  ASSERT_NE(fonts, nullptr);
  auto* font = PdxCast<TPDFDictionary>(fonts->GetValue(facade.SelectedFont->ResourceName, true));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetTypeName(), "Font");
  EXPECT_EQ(facade.ActivatePage(1), 1);
  EXPECT_EQ(facade.FontSize(), 12) << "a page selection resets the painter and sets the font again at 12";
}

}  // namespace
}  // namespace orv::pdx
