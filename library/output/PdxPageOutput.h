#pragma once

#include <cstdint>
#include <string>

#include "PdxPicasso.h"
#include "PdxRenderer.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

class TPDFPageTree;

// Page output formats by option number.
enum class TPdxPageOutput : int32_t {
  Bmp = 0,
  Jpeg = 1,
  WindowsMetafile = 2,
  EnhancedMetafile = 3,
  Eps = 4,
  Png = 5,
  Gif = 6,
  Tiff = 7,
  GdiPlusMetafile = 8,
  Html5Canvas = 9,
};

struct TPdxPageOutputRequest {
  int32_t Page = 1;
  int32_t Options = static_cast<int32_t>(TPdxPageOutput::Bmp);
  double DPI = 96;
  uint8_t JPEGQuality = 75;
  TGDIPlusSettings Settings;
  TPDFPageBox PageBoxIndex = TPDFPageBox::CropBox;
  TGlyphMaskCache* GlyphMasks = nullptr;  // kept by the caller for the document's pages
};

// Renders one page of the tree and writes it into stream in the format of
// the options; 1 when done. Formats without a writer here write nothing and
// say so in errorText. Exceptions of the rendering pass to the caller; the
// tree's current page is left as it was.
int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText);

}  // namespace orv::pdx
