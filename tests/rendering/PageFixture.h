#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "PdxDocument.h"
#include "PdxFontCollection.h"
#include "PdxRenderer.h"

namespace orvtest {

// A one-page PDF: the page dictionary gets the entries given (boxes,
// /Rotate, /Resources, /Annots...) besides /Type, /Parent and /Contents;
// extra objects are numbered from 5; the page tree node gets its own extra
// entries (inherited boxes, a /Parent), and the catalog its own (an
// /AcroForm).
std::string PagePdf(std::string_view pageEntries, std::string_view content, std::string_view extraObjects = "",
                    std::string_view treeEntries = "", std::string_view catalogEntries = "");

// An image XObject numbered number whose samples are Flate-packed.
std::string FlateImageObject(int number, std::string_view entries, std::string_view samples);

// One-bit rows: squares of 64 pixels, set and clear in turn.
std::string CheckerBits(int width, int height);

// A loaded document and a renderer over its first page.
class RenderedPage {
 public:
  explicit RenderedPage(const std::string& pdf);
  // Draws the page at the resolution into the work bitmap.
  void Draw(double dpi);
  // The pixel at (x, y) of the work bitmap, red in the low byte.
  uint32_t Pixel(int x, int y) const;
  int Width() const;
  int Height() const;

  orv::pdx::TPDFDocument document;
  std::unique_ptr<orv::pdx::TPDFFontCollection> fonts;
  std::unique_ptr<orv::pdx::TPDFRenderer> renderer;
};

}  // namespace orvtest
