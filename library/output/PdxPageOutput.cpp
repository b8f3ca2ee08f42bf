/*
 * Draws one page and writes the result into a stream in the form that an option number selects.
 * DrawPageToStream looks up the form (a renderer kind and, for bitmaps, a picture format) and
 * copies the request into a fresh renderer. It draws the page, takes over the renderer's error
 * text, and then has WritePicture deliver the result. Bitmaps go through a format writer, EPS and
 * metafiles come from the renderer's own save, and the GDI+ and HTML5 kinds were already streamed
 * while drawing. Any further problems are appended to errorText as CR LF separated lines.
 */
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

// Each option its own form, so that a form names one option.
constexpr bool OptionsHaveDistinctForms() {
  // Checked at compile time: if two table entries were equal, PageOutputOption would return the
  // first one's index for both, and the assert would fail.
  for (size_t option = 0; option < kPageOutputForms.size(); ++option) {
    const TPdxPageOutputForm form = kPageOutputForms[option];
    if (PageOutputOption(form.Kind, form.Picture) != static_cast<int32_t>(option)) return false;
  }
  return true;
}
static_assert(OptionsHaveDistinctForms());

// The first line goes in with no separator; each later line follows a CR LF.
void AppendError(std::string& errorText, const std::string& line) {
  if (!errorText.empty()) errorText += "\r\n";
  errorText += line;
}

// The work bitmap as a file of the format; false for none.
bool WriteBitmap(TPdxPictureFormat format, TPdxPageRenderer& renderer, const TPdxPageOutputRequest& request,
                 TStream& stream, std::string& errorText) {
  switch (format) {
    case TPdxPictureFormat::Bmp: renderer.WorkBitmap.SaveToStream(stream); return true;
    case TPdxPictureFormat::Gif: {
      TPDFGIFWriter writer;
      writer.SetBitmap(renderer.WorkBitmap);
      // An oversized page still counts as handled: only the size message is added, not the message
      // about a missing writer.
      if (!writer.SaveToStream(stream)) AppendError(errorText, "Page too large for GIF");
      return true;
    }
    case TPdxPictureFormat::Png: {
      TPNGWriter writer(renderer.WorkBitmap);
      // Rounded half to even: 96.5 dpi gives 96 and 97.5 gives 98.
      writer.SetDPI(static_cast<int32_t>(RoundHalfEven(request.DPI)));
      writer.SaveToStream(stream);
      return true;
    }
    case TPdxPictureFormat::Jpeg: {
      TPDFJPEGImage jpeg;
      jpeg.AssignBitmap(renderer.WorkBitmap);
      jpeg.Quality = request.JPEGQuality;
      jpeg.SaveToStream(stream);
      return true;
    }
    case TPdxPictureFormat::Tiff:
      // TIFF receives the settings and the unrounded DPI.
      SaveBitmapAsTIFF(renderer.WorkBitmap, stream, request.Settings, request.DPI);
      return true;
    case TPdxPictureFormat::None: return false;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

// The drawn page in the form's output; false for a form without a writer.
bool WritePicture(TPdxPageOutputForm form, TPdxPageRenderer& renderer, const TPdxPageOutputRequest& request,
                  TStream& stream, std::string& errorText) {
  switch (form.Kind) {
    case TPDFOutputKind::Bitmap: return WriteBitmap(form.Picture, renderer, request, stream, errorText);
    // False when the renderer kept no EPS writer, which adds the message about a missing writer.
    case TPDFOutputKind::EPS: return renderer.SaveEPS(stream);
    case TPDFOutputKind::Metafile:
    case TPDFOutputKind::EnhancedMetafile:
      // Only EInvalidGraphic is caught; returning true keeps the message about a missing writer
      // out, so the error text holds just the graphic's message.
      try {
        return renderer.SaveMetafile(stream);
      } catch (const EInvalidGraphic& error) {
        // A page beyond a Windows metafile's 16-bit coordinates: nothing written.
        AppendError(errorText, error.Message());
        return true;
      }
    case TPDFOutputKind::GDIPlusMetafile:
    // DrawPage wrote these through OutputStream, so there is nothing left to write.
    case TPDFOutputKind::HTML5: return true;  // the renderer wrote the stream
    default: return false;
  }
}

}  // namespace

int32_t DrawPageToStream(TPDFPageTree& tree, const TPdxPageOutputRequest& request, TStream& stream,
                         std::string& errorText) {
  // An option outside the table draws the bitmap but has no picture format. Option 12, for
  // example, ends with "No writer for page output 12".
  const TPdxPageOutputForm form = PageOutputForm(request.Options);
  std::unique_ptr<TPdxPageRenderer> renderer = NewPageRenderer();
  renderer->Settings = request.Settings;
  renderer->GlyphMasks = request.GlyphMasks;
  renderer->InstalledFaces = request.InstalledFaces;
  renderer->DPI = request.DPI;
  renderer->PageBoxIndex = request.PageBoxIndex;
  renderer->Kind = form.Kind;
  renderer->Page = tree.GetPage(request.Page);
  renderer->OptionalContent = request.OptionalContent;
  // The streamed kinds write during DrawPage into the same stream that WritePicture uses
  // afterwards.
  renderer->OutputStream = &stream;
  renderer->DrawPage();
  // Replaces whatever text the caller passed in; the writers' messages are appended after the
  // renderer's.
  errorText = renderer->ErrorText;
  if (!WritePicture(form, *renderer, request, stream, errorText))
    AppendError(errorText, "No writer for page output " + std::to_string(request.Options));
  // Always 1; a failed write shows only in errorText, and exceptions from the rendering pass
  // straight through.
  return 1;
}

}  // namespace orv::pdx
