/*
 * Builds one-page PDF texts, packs image samples with zlib, and draws the page with the library's
 * renderer so tests can read pixels back. PagePdf leaves the cross-reference, size and start
 * offset as placeholders for FillPdfTemplate; Pixel, Width and Height read the work bitmap that
 * Draw leaves.
 */
#include "PageFixture.h"

#include <zlib.h>

#include <stdexcept>

#include "Bitmap.h"
#include "PdfFixture.h"
#include "PdxPageTree.h"

namespace orvtest {

std::string PagePdf(std::string_view pageEntries, std::string_view content, std::string_view extraObjects,
                    std::string_view treeEntries, std::string_view catalogEntries) {
  // Objects 1 to 4 are catalog, page tree, page and content, which is why extra objects are
  // numbered from 5; /Length counts the content bytes only, not the newline before endstream.
  return FillPdfTemplate(
      "%PDF-1.4\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R " + std::string(catalogEntries) + " >>\nendobj\n"
      "2 0 obj\n<< /Type /Pages " + std::string(treeEntries) + " /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /Contents 4 0 R " + std::string(pageEntries) + " >>\nendobj\n"
      "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + std::string(content) +
      "\nendstream\nendobj\n" + std::string(extraObjects) +
      "{{xref}}trailer\n<< /Size {{size}} /Root 1 0 R >>\nstartxref\n{{startxref}}\n%%EOF\n");
}

std::string FlateImageObject(int number, std::string_view entries, std::string_view samples) {
  // compressBound gives the worst-case packed size; compress2 then writes the real length into
  // size and the string is cut to it.
  uLongf size = compressBound(samples.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(samples.data()),
                samples.size(), Z_BEST_SPEED) != Z_OK)
    throw std::runtime_error("samples not packed");
  packed.resize(size);
  return StreamObject(number, "/Type /XObject /Subtype /Image /Filter /FlateDecode " + std::string(entries), packed);
}

std::string CheckerBits(int width, int height) {
  // Rows are padded to whole bytes: a width of 100 takes 13 bytes a row.
  const int rowBytes = (width + 7) / 8;
  std::string bits;
  bits.reserve(static_cast<size_t>(rowBytes) * height);
  for (int y = 0; y < height; ++y)
    for (int i = 0; i < rowBytes; ++i) bits += (i / 8 + y / 64) % 2 ? '\xFF' : '\0';
  return bits;
}

RenderedPage::RenderedPage(const std::string& pdf)
    : fonts(std::make_unique<orv::pdx::TPDFFontCollection>()),
      renderer(std::make_unique<orv::pdx::TPDFRenderer>(fonts.get())) {
  // What the page output sets: glyphs are drawn.
  fonts->MakeRasterizers = true;
  // Opened with an empty password; any other result than Opened throws.
  if (document.OpenFromText(pdf, "") != orv::pdx::TPDFOpenResult::Opened) throw std::runtime_error("fixture unreadable");
  renderer->Page = document.GetPageTree().GetPage(1);
  // What the page output hands over: anti-aliased GDI+ drawing.
  renderer->GDIPlusSettings.UseGDIPlus = 1;
}

void RenderedPage::Draw(double dpi) {
  renderer->DPI = dpi;
  renderer->DrawPage();
}

uint32_t RenderedPage::Pixel(int x, int y) const {
  // The mask keeps the three colour bytes and drops whatever the bitmap holds above them.
  return static_cast<uint32_t>(renderer->WorkBitmap().Pixel(x, y)) & 0xFFFFFF;
}

int RenderedPage::Width() const { return renderer->WorkBitmap().Width(); }
int RenderedPage::Height() const { return renderer->WorkBitmap().Height(); }

}  // namespace orvtest
