#include "PdxPageOutput.h"

#include "PdxPNG.h"
#include "PdxPageRenderer.h"
#include "PdxPageTree.h"
#include "Rounding.h"
#include "Streams.h"

namespace orv::pdx {

int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText) {
  std::unique_ptr<TPdxPageRenderer> renderer = NewPageRenderer();
  renderer->Settings = request.Settings;
  renderer->DPI = request.DPI;
  renderer->PageBoxIndex = request.PageBoxIndex;
  renderer->Page = tree.GetPage(request.Page);
  renderer->DrawPage();
  errorText = renderer->ErrorText;
  if (request.Options == static_cast<int32_t>(TPdxPageOutput::Bmp)) {
    renderer->WorkBitmap.SaveToStream(stream);
  } else if (request.Options == static_cast<int32_t>(TPdxPageOutput::Png)) {
    TPNGWriter writer(renderer->WorkBitmap);
    writer.SetDPI(static_cast<int32_t>(RoundHalfEven(request.DPI)));
    writer.SaveToStream(stream);
  } else {
    if (!errorText.empty()) errorText += "\r\n";
    errorText += "No writer for page output " + std::to_string(request.Options);
  }
  return 1;
}

}  // namespace orv::pdx
