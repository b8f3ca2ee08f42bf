#include "PdxPageOutput.h"

#include "PdxPageRenderer.h"
#include "PdxPageTree.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

// The renderer's output kind for a page output; the picture formats draw
// into the work bitmap.
TPDFOutputKind KindOfOutput(int32_t options) {
  switch (static_cast<TPdxPageOutput>(options)) {
    case TPdxPageOutput::WindowsMetafile: return TPDFOutputKind::Metafile;
    case TPdxPageOutput::EnhancedMetafile: return TPDFOutputKind::EnhancedMetafile;
    case TPdxPageOutput::Eps: return TPDFOutputKind::EPS;
    case TPdxPageOutput::GdiPlusMetafile: return TPDFOutputKind::GDIPlusMetafile;
    case TPdxPageOutput::Html5Canvas: return TPDFOutputKind::HTML5;
    default: return TPDFOutputKind::Bitmap;
  }
}

// Outputs the renderer wrote into the stream itself.
bool WrittenByRenderer(int32_t options) {
  return options == static_cast<int32_t>(TPdxPageOutput::GdiPlusMetafile) ||
         options == static_cast<int32_t>(TPdxPageOutput::Html5Canvas);
}

}  // namespace

int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText) {
  std::unique_ptr<TPdxPageRenderer> renderer = NewPageRenderer();
  renderer->Settings = request.Settings;
  renderer->DPI = request.DPI;
  renderer->PageBoxIndex = request.PageBoxIndex;
  renderer->Page = tree.GetPage(request.Page);
  renderer->Kind = KindOfOutput(request.Options);
  renderer->OutputStream = &stream;
  renderer->DrawPage();
  errorText = renderer->ErrorText;
  if (request.Options == static_cast<int32_t>(TPdxPageOutput::Bmp)) {
    renderer->WorkBitmap.SaveToStream(stream);
  } else if (!WrittenByRenderer(request.Options)) {
    if (!errorText.empty()) errorText += "\r\n";
    errorText += "No writer for page output " + std::to_string(request.Options);
  }
  return 1;
}

}  // namespace orv::pdx
