#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "PdxPicasso.h"
#include "PdxRenderer.h"

namespace orv::pdx {

class TPDFDictionary;

// Page boxes by number: 1 MediaBox, 2 CropBox, 3 BleedBox, 4 TrimBox, 5 ArtBox.
inline constexpr int32_t kCropBoxIndex = 2;

// Where the page output dispatch has one page drawn. The content renderer
// implements it; until then the pages are white.
class TPdxPageRenderer {
 public:
  virtual ~TPdxPageRenderer() = default;
  // Draws Page into WorkBitmap; raises without a page. Errors met inside
  // the content only show in ErrorText.
  virtual void DrawPage() = 0;
  // Kind 3: the drawn page's PostScript into the stream; false when this
  // renderer writes none.
  virtual bool SaveEPS(TStream& stream) const {
    (void)stream;
    return false;
  }

  TPDFDictionary* Page = nullptr;
  double DPI = 96;
  int32_t PageBoxIndex = kCropBoxIndex;
  TPDFOutputKind Kind = TPDFOutputKind::Bitmap;
  TGDIPlusSettings Settings;
  std::string ErrorText;
  TBitmap WorkBitmap;
};

// The page's box (clipped to the MediaBox) and rotation in pixels at DPI.
struct TPdxPageSize {
  int Width = 0;
  int Height = 0;
};
TPdxPageSize PagePixelSize(TPDFDictionary& page, int32_t pageBoxIndex, double dpi);

// A white page of the page's size.
class TPdxWhitePageRenderer : public TPdxPageRenderer {
 public:
  void DrawPage() override;
};

std::unique_ptr<TPdxPageRenderer> NewPageRenderer();

}  // namespace orv::pdx
