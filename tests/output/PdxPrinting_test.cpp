/*
 * Checks how TPDFPrinterRecord chooses between a printer's canvas and one it makes itself, how
 * TLocalCanvas sizes fonts from the printer's resolution, and where the renderer places a page on
 * the printable area under each fit mode. LetterPrinter gives an 850 by 1100 pixel sheet at 100
 * dpi, with margins of 25 and a printable page of 800 by 1050.
 */
#include "PdxPrinting.h"

#include <gtest/gtest.h>

#include <string>

#include "PageFixture.h"

namespace {

using orv::pdx::TPDFFitMode;
using orv::pdx::TPDFPrinterRecord;
using orv::pdx::TPrinter;
using orv::pdx::TPrinterDeviceCaps;

// Letter paper at 100 dpi with a quarter-inch margin all round.
TPrinter LetterPrinter() { return TPrinter({850, 1100, 25, 25, 100}, 800, 1050); }

// An empty record hands out null and zero. With a Printer it passes on that printer's canvas,
// handle and printable size. UseLocalCanvas swaps in a bitmap that is made on the first GetCanvas
// and returned again after that, along with the record's own Handle.
TEST(PdxPrinting, RecordHandsOutThePrintersOrItsOwnCanvas) {
  TPDFPrinterRecord none;
  EXPECT_EQ(none.GetCanvas(), nullptr);
  EXPECT_EQ(none.GetHandle(), nullptr);
  EXPECT_EQ(none.GetPageWidth(), 0);
  EXPECT_EQ(none.GetPageHeight(), 0);

  TPrinter printer = LetterPrinter();
  TPDFPrinterRecord record;
  record.Printer = &printer;
  EXPECT_EQ(record.GetCanvas(), &printer.Canvas());
  EXPECT_EQ(record.GetHandle(), printer.Handle());
  EXPECT_EQ(record.GetPageWidth(), 800);
  EXPECT_EQ(record.GetPageHeight(), 1050);

  const TPrinterDeviceCaps own{};
  record.UseLocalCanvas = true;
  record.Handle = &own;
  orv::TBitmap* local = record.GetCanvas();
  ASSERT_NE(local, nullptr);
  EXPECT_NE(local, &printer.Canvas());
  EXPECT_EQ(record.GetCanvas(), local) << "the local canvas is made once";
  EXPECT_EQ(local->Width(), 800) << "it measures like the printer's page";
  EXPECT_EQ(record.GetHandle(), &own);
}

// Before CreateHandle the height follows FontPixelsPerInch: 12 / 72 · 96 = 16. After it, the
// printer's 600 dpi gives 12 / 72 · 600 = 100. A later change of FontPixelsPerInch followed by
// Changing leaves that 100 alone.
TEST(PdxPrinting, LocalCanvasFontKeepsItsPointSizeOnThePrintersResolution) {
  TPrinter printer({1200, 1200, 0, 0, 600}, 1200, 1200);  // two inches square at 600 dpi
  orv::pdx::TLocalCanvas canvas(printer);
  canvas.Font.Size = 12;
  canvas.FontPixelsPerInch = 96;
  EXPECT_EQ(canvas.FontHeight(), 16);
  canvas.CreateHandle();
  EXPECT_EQ(canvas.Font.Size, 12);
  EXPECT_EQ(canvas.FontHeight(), 100) << "12 points at 600 pixels per inch";
  canvas.FontPixelsPerInch = 72;
  canvas.Changing();
  EXPECT_EQ(canvas.FontHeight(), 100);
}

// One row of the placement table. The user-space point is measured from the page's bottom left,
// and the device point from the printable page's top left.
struct PlacementCase {
  const char* mediaBox;
  TPDFFitMode fit;
  bool autoRotate;
  double x, y;        // a user-space point of the page
  int deviceX, deviceY;  // where its pixel lands on the printable page
  const char* why;
};

// A 4 × 4 point black square centred on the point; the printable page's
// pixel under the expected place must be black.
TEST(PdxPrinting, PagesArePlacedOnThePaperAsTheFitModeSays) {
  // In the first row, 72 points is 100 pixels, and 792 - 72 = 720 points from the top is 1000
  // pixels. The 25-pixel margin comes off both. In the fit row, 72 points scaled by 576 / 306 is
  // about 188 pixels, and 324 points from the top scaled the same way is 847. The shrink and
  // landscape rows use the page's centre, which lands on the printable centre, 400 by 525.
  const PlacementCase cases[] = {
      {"[0 0 612 792]", TPDFFitMode::None, false, 72, 72, 100 - 25, 1000 - 25,
       "unscaled: the page's top-left corner on the sheet's, less the margin"},
      {"[0 0 306 396]", TPDFFitMode::None, false, 72, 72, 75, 450 - 25,
       "a small page sits at the sheet's top"},
      // Scale 576 / 306 fills the 800 printable pixels across; the 1035 pixels
      // down are centred in 1050: 7 above.
      {"[0 0 306 396]", TPDFFitMode::FitToPaper, false, 72, 72, 188, 7 + 847,
       "fit: a small page scaled to the printable width, centred down"},
      {"[0 0 306 396]", TPDFFitMode::ShrinkToPaper, false, 153, 198, 400, 525,
       "shrink-only leaves a small page at its size, centred on the printable page"},
      {"[0 0 792 612]", TPDFFitMode::FitToPaper, true, 396, 306, 400, 525,
       "a landscape page is turned onto portrait paper, centred"},
  };
  for (const auto& c : cases) {
    // std::to_string writes six decimals, which the content stream reads as plain numbers. The
    // square runs from the point less 2 to the point plus 2 on each axis.
    const std::string content = "0 g " + std::to_string(c.x - 2) + " " + std::to_string(c.y - 2) + " 4 4 re f";
    orvtest::RenderedPage page(orvtest::PagePdf(std::string("/MediaBox ") + c.mediaBox, content));
    // Each case gets its own printer and record, so the sheet holds only this case's square.
    TPrinter printer = LetterPrinter();
    TPDFPrinterRecord record;
    record.Printer = &printer;
    page.renderer->Kind = orv::pdx::TPDFOutputKind::Printer;
    page.renderer->PrinterRecord = &record;
    page.renderer->FitMode = c.fit;
    page.renderer->AutoRotate = c.autoRotate;
    page.Draw(100);
    EXPECT_EQ(page.renderer->ErrorText, "") << c.why;
    const auto& sheet = printer.Canvas();
    // The mask keeps only the low 24 bits of the pixel's colour. The second check, 8 pixels right
    // of and below the expected pixel, must find white paper.
    EXPECT_EQ(sheet.Pixel(c.deviceX, c.deviceY) & 0xFFFFFF, 0) << c.why;
    EXPECT_EQ(sheet.Pixel(c.deviceX + 8, c.deviceY + 8) & 0xFFFFFF, 0xFFFFFF) << c.why << ": only the square";
  }
}

// No PrinterRecord is set, so drawing for the Printer kind only sets this error text.
TEST(PdxPrinting, RendererWithoutPrinterDrawsNothing) {
  orvtest::RenderedPage page(orvtest::PagePdf("/MediaBox [0 0 100 100]", "0 0 10 10 re f"));
  page.renderer->Kind = orv::pdx::TPDFOutputKind::Printer;
  page.Draw(100);
  EXPECT_EQ(page.renderer->ErrorText, "No printer to draw on");
}

}  // namespace
