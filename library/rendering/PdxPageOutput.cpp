/*
 * Renders one page of the tree with a fresh renderer set from the request, copies its error text
 * out, and writes its work bitmap to the stream as BMP, JPEG or TIFF by the Options value.
 */
#include "PdxPageOutput.h"

#include "PdxJPEG.h"
#include "PdxPageRenderer.h"
#include "PdxPageTree.h"
#include "PdxTIFF.h"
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
  } else if (request.Options == static_cast<int32_t>(TPdxPageOutput::Jpeg)) {
    TPDFJPEGImage jpeg;
    jpeg.AssignBitmap(renderer->WorkBitmap);
    jpeg.Quality = request.JPEGQuality;
    jpeg.SaveToStream(stream);
  } else if (request.Options == static_cast<int32_t>(TPdxPageOutput::Tiff)) {
    SaveBitmapAsTIFF(renderer->WorkBitmap, stream, request.Settings, request.DPI);
  } else {
    // An unknown Options value writes nothing to the stream; its message goes on a new line after
    // any drawing errors.
    if (!errorText.empty()) errorText += "\r\n";
    errorText += "No writer for page output " + std::to_string(request.Options);
  }
  // Returns 1 whatever happened; failures show only in errorText.
  return 1;
}

}  // namespace orv::pdx
