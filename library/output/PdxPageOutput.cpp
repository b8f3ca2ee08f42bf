#include "PdxPageOutput.h"

#include "Graphic.h"
#include "PdxGIF.h"
#include "PdxJPEG.h"
#include "PdxPNG.h"
#include "PdxPageRenderer.h"
#include "PdxPageTree.h"
#include "PdxTIFF.h"
#include "Rounding.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

// The renderer's output kind for an option: the metafiles, EPS and the
// streams the renderer writes itself; every other option draws the bitmap.
TPDFOutputKind OutputKindOf(int32_t options) {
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
bool WrittenByRenderer(TPdxPageOutput option) {
  return option == TPdxPageOutput::GdiPlusMetafile || option == TPdxPageOutput::Html5Canvas;
}

void AppendError(std::string& errorText, const std::string& line) {
  if (!errorText.empty()) errorText += "\r\n";
  errorText += line;
}

// The drawn page in the option's format; false for an option without a writer.
bool WritePicture(TPdxPageOutput option, TPdxPageRenderer& renderer, const TPdxPageOutputRequest& request,
                  TStream& stream, std::string& errorText) {
  switch (option) {
    case TPdxPageOutput::Bmp: renderer.WorkBitmap.SaveToStream(stream); return true;
    case TPdxPageOutput::Gif: {
      TPDFGIFWriter writer;
      writer.SetBitmap(renderer.WorkBitmap);
      if (!writer.SaveToStream(stream)) AppendError(errorText, "Page too large for GIF");
      return true;
    }
    case TPdxPageOutput::Png: {
      TPNGWriter writer(renderer.WorkBitmap);
      writer.SetDPI(static_cast<int32_t>(RoundHalfEven(request.DPI)));
      writer.SaveToStream(stream);
      return true;
    }
    case TPdxPageOutput::Jpeg: {
      TPDFJPEGImage jpeg;
      jpeg.AssignBitmap(renderer.WorkBitmap);
      jpeg.Quality = request.JPEGQuality;
      jpeg.SaveToStream(stream);
      return true;
    }
    case TPdxPageOutput::Tiff: SaveBitmapAsTIFF(renderer.WorkBitmap, stream, request.Settings, request.DPI); return true;
    case TPdxPageOutput::Eps: return renderer.SaveEPS(stream);
    case TPdxPageOutput::WindowsMetafile:
    case TPdxPageOutput::EnhancedMetafile:
      try {
        return renderer.SaveMetafile(stream);
      } catch (const EInvalidGraphic& error) {
        // A page beyond a Windows metafile's 16-bit coordinates: nothing written.
        AppendError(errorText, error.Message());
        return true;
      }
    default: return WrittenByRenderer(option);
  }
}

}  // namespace

int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText) {
  std::unique_ptr<TPdxPageRenderer> renderer = NewPageRenderer();
  renderer->Settings = request.Settings;
  renderer->GlyphMasks = request.GlyphMasks;
  renderer->DPI = request.DPI;
  renderer->PageBoxIndex = request.PageBoxIndex;
  renderer->Kind = OutputKindOf(request.Options);
  renderer->Page = tree.GetPage(request.Page);
  renderer->OutputStream = &stream;
  renderer->DrawPage();
  errorText = renderer->ErrorText;
  if (!WritePicture(static_cast<TPdxPageOutput>(request.Options), *renderer, request, stream, errorText))
    AppendError(errorText, "No writer for page output " + std::to_string(request.Options));
  return 1;
}

}  // namespace orv::pdx
