#pragma once

namespace orv {
class TBitmap;
}

namespace orv::pdx {

// What a printer's device context reports of its paper, in device pixels.
struct TPrinterDeviceCaps {
  int PhysicalWidth = 0;    // the whole sheet
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;  // where the printable page starts on the sheet
  int PhysicalOffsetY = 0;
  int PixelsPerInchY = 0;
};
using TPrinterHandle = const TPrinterDeviceCaps*;

// What the renderer's printer output reads of its printer: the canvas to
// draw on, the device context's caps and the printable page in pixels.
class TPDFPrinterSurface {
 public:
  virtual ~TPDFPrinterSurface() = default;

  virtual TBitmap* GetCanvas() = 0;
  virtual TPrinterHandle GetHandle() const = 0;
  virtual int GetPageWidth() const = 0;
  virtual int GetPageHeight() const = 0;

 protected:
  TPDFPrinterSurface() = default;
  TPDFPrinterSurface(const TPDFPrinterSurface&) = default;
  TPDFPrinterSurface& operator=(const TPDFPrinterSurface&) = default;
};

}  // namespace orv::pdx
