#include "PdxPrinting.h"

#include <cmath>

namespace orv::pdx {

namespace {

constexpr int kPointsPerInch = 72;

}  // namespace

TPrinter::TPrinter(const TPrinterDeviceCaps& caps, int pageWidth, int pageHeight)
    : caps_(caps), pageWidth_(pageWidth), pageHeight_(pageHeight) {}

TBitmap& TPrinter::Canvas() {
  // A page side below one pixel becomes one.
  if (!canvas_) canvas_ = std::make_unique<TBitmap>(std::max(pageWidth_, 1), std::max(pageHeight_, 1));
  return *canvas_;
}

void TLocalCanvas::CreateHandle() {
  SetSize(std::max(printer_.PageWidth(), 1), std::max(printer_.PageHeight(), 1));
  handleAllocated_ = true;
  AdjustFont();
}

void TLocalCanvas::Changing() {
  if (handleAllocated_) AdjustFont();
}

void TLocalCanvas::AdjustFont() {
  const int resolution = printer_.Handle()->PixelsPerInchY;
  // A zero or negative resolution leaves the previous one in force.
  if (resolution <= 0 || FontPixelsPerInch == resolution) return;
  // The size is kept in points: only the pixels per inch change.
  FontPixelsPerInch = resolution;
}

int TLocalCanvas::FontHeight() const {
  // A 12 point font at 600 pixels per inch is 100 pixels high.
  return static_cast<int>(std::lround(static_cast<double>(Font.Size) * FontPixelsPerInch / kPointsPerInch));
}

TBitmap* TPDFPrinterRecord::GetCanvas() {
  if (!Printer) return nullptr;
  if (!UseLocalCanvas) return &Printer->Canvas();
  if (!LocalCanvas) {
    // Created and sized once, then reused on later calls.
    LocalCanvas = std::make_unique<TLocalCanvas>(*Printer);
    LocalCanvas->CreateHandle();
  }
  return LocalCanvas.get();
}

TPrinterHandle TPDFPrinterRecord::GetHandle() const {
  if (!Printer) return nullptr;
  // With the local canvas, the record's own Handle is returned, which may be null.
  return UseLocalCanvas ? Handle : Printer->Handle();
}

}  // namespace orv::pdx
