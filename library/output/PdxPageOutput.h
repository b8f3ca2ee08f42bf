#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "PdxPicasso.h"
#include "PdxRenderer.h"

namespace orv {
class TStream;
}

namespace orv::pdx {

class TPDFPageTree;
class TPdxInstalledFaces;

// The file a bitmap page is written as; None for the kinds whose picture is
// not the work bitmap.
enum class TPdxPictureFormat : uint8_t { None, Bmp, Jpeg, Png, Gif, Tiff };

// What a page output draws (the renderer's kind) and how its bitmap is written.
struct TPdxPageOutputForm {
  TPDFOutputKind Kind = TPDFOutputKind::Bitmap;
  TPdxPictureFormat Picture = TPdxPictureFormat::None;
  bool operator==(const TPdxPageOutputForm&) const = default;
};

// The page output options by number: several draw the bitmap and differ
// only in its picture format.
inline constexpr std::array<TPdxPageOutputForm, 10> kPageOutputForms{{
    {TPDFOutputKind::Bitmap, TPdxPictureFormat::Bmp},
    {TPDFOutputKind::Bitmap, TPdxPictureFormat::Jpeg},
    {TPDFOutputKind::Metafile},
    {TPDFOutputKind::EnhancedMetafile},
    {TPDFOutputKind::EPS},
    {TPDFOutputKind::Bitmap, TPdxPictureFormat::Png},
    {TPDFOutputKind::Bitmap, TPdxPictureFormat::Gif},
    {TPDFOutputKind::Bitmap, TPdxPictureFormat::Tiff},
    {TPDFOutputKind::GDIPlusMetafile},
    {TPDFOutputKind::HTML5},
}};

// The form of an option number; a number outside the table draws the bitmap
// and has no picture format, so nothing is written.
constexpr TPdxPageOutputForm PageOutputForm(int32_t option) {
  if (option < 0 || option >= static_cast<int32_t>(kPageOutputForms.size())) return {};
  return kPageOutputForms[static_cast<size_t>(option)];
}

// The option number of a form, for callers that hand one to the facade; -1
// (no option) for a form the table lacks.
constexpr int32_t PageOutputOption(TPDFOutputKind kind, TPdxPictureFormat picture = TPdxPictureFormat::None) {
  for (size_t option = 0; option < kPageOutputForms.size(); ++option)
    if (kPageOutputForms[option] == TPdxPageOutputForm{kind, picture}) return static_cast<int32_t>(option);
  return -1;
}

struct TPdxPageOutputRequest {
  int32_t Page = 1;
  int32_t Options = PageOutputOption(TPDFOutputKind::Bitmap, TPdxPictureFormat::Bmp);
  double DPI = 96;
  uint8_t JPEGQuality = 75;
  TGDIPlusSettings Settings;
  TPDFPageBox PageBoxIndex = TPDFPageBox::CropBox;
  TGlyphMaskCache* GlyphMasks = nullptr;  // kept by the caller for the document's pages
  TPdxInstalledFaces* InstalledFaces = nullptr;  // likewise
  TPDFDictionary* OptionalContent = nullptr;  // the document's /OCProperties, when it has them
};

// Renders one page of the tree and writes it into stream in the form of the
// options; 1 when done. Options without a writer here write nothing and say
// so in errorText. Exceptions of the rendering pass to the caller; the tree's
// current page is left as it was.
int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText);

}  // namespace orv::pdx
