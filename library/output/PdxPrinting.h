#pragma once

#include <memory>

#include "Bitmap.h"
#include "GraphicsTypes.h"
#include "PdxPrinterSurface.h"

namespace orv::pdx {

// A printer without a print system: a sheet at a resolution with a printable
// page on it, drawn into a bitmap of the page's size.
class TPrinter {
 public:
  TPrinter(const TPrinterDeviceCaps& caps, int pageWidth, int pageHeight);

  // The printable page, white until drawn on.
  TBitmap& Canvas();
  TPrinterHandle Handle() const { return &caps_; }
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }

 private:
  TPrinterDeviceCaps caps_;
  int pageWidth_;
  int pageHeight_;
  std::unique_ptr<TBitmap> canvas_;
};

// A canvas that measures like the printer without printing: the printer's
// page size, and a font kept at its point size on the printer's resolution.
class TLocalCanvas : public TBitmap {
 public:
  explicit TLocalCanvas(TPrinter& printer) : printer_(printer) {}

  // Takes the printer's page size and resolution; called on first use.
  void CreateHandle();
  // After the font changed: its point size on the printer's resolution.
  void Changing();
  bool HandleAllocated() const { return handleAllocated_; }

  TFont Font;
  int FontPixelsPerInch = 96;
  // The font's height in the canvas's pixels.
  int FontHeight() const;

 private:
  void AdjustFont();

  TPrinter& printer_;
  bool handleAllocated_ = false;
};

// The renderer's printer output: which canvas to draw on and the printer's
// page geometry. The printer is the owner's and outlives the record.
class TPDFPrinterRecord : public TPDFPrinterSurface {
 public:
  TBitmap* GetCanvas() override;
  TPrinterHandle GetHandle() const override;
  int GetPageWidth() const override { return Printer ? Printer->PageWidth() : 0; }
  int GetPageHeight() const override { return Printer ? Printer->PageHeight() : 0; }

  TPrinter* Printer = nullptr;
  std::unique_ptr<TLocalCanvas> LocalCanvas;
  TPrinterHandle Handle = nullptr;  // handed out with the local canvas
  bool UseLocalCanvas = false;
};

}  // namespace orv::pdx
