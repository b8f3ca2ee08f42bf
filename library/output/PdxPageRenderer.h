#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "PdxEPS.h"
#include "PdxPicasso.h"
#include "PdxRenderer.h"

namespace orv::pdx {

class TPDFDictionary;
class TPdxInstalledFaces;

// Where the page output dispatch has one page drawn.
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

  // Kinds 1 and 2: the drawn page's metafile into the stream, Windows or
  // enhanced by the kind; false when this renderer keeps none.
  virtual bool SaveMetafile(TStream& stream) const {
    (void)stream;
    return false;
  }

  TPDFDictionary* Page = nullptr;
  double DPI = 96;
  TPDFPageBox PageBoxIndex = TPDFPageBox::CropBox;
  TGDIPlusSettings Settings;
  TGlyphMaskCache* GlyphMasks = nullptr;  // see TPDFRenderer
  TPdxInstalledFaces* InstalledFaces = nullptr;  // see TPDFFontCollection
  TPDFDictionary* OptionalContent = nullptr;  // see TPDFRenderer
  // Kinds 7 and 9 write into OutputStream (not owned); the bitmap kind
  // leaves its picture in WorkBitmap.
  TPDFOutputKind Kind = TPDFOutputKind::Bitmap;
  TStream* OutputStream = nullptr;
  std::string ErrorText;
  TBitmap WorkBitmap;
};

// The page's box (clipped to the MediaBox) and rotation in pixels at DPI.
struct TPdxPageSize {
  int Width = 0;
  int Height = 0;
};
TPdxPageSize PagePixelSize(TPDFDictionary& page, TPDFPageBox pageBox, double dpi);

// The page's content through a TPDFRenderer of the chosen kind, with a font
// collection of its own. Raises for a bitmap page above the pixel budget,
// whose picture could not be made.
class TPdxContentPageRenderer : public TPdxPageRenderer {
 public:
  TPdxContentPageRenderer();
  ~TPdxContentPageRenderer() override;
  void DrawPage() override;
  bool SaveEPS(TStream& stream) const override;
  bool SaveMetafile(TStream& stream) const override;

 private:
  // Kept after drawing: the EPS writer holds the page's PostScript, the
  // metafile the page's picture.
  std::unique_ptr<TPDFFontCollection> fonts_;
  std::unique_ptr<TPDFRenderer> renderer_;
  TPDFEPSExport* eps_ = nullptr;  // the renderer's, for the EPS kind
};

std::unique_ptr<TPdxPageRenderer> NewPageRenderer();

}  // namespace orv::pdx
