/*
 * Sizes a page in pixels and draws it through a TPDFRenderer. PagePixelSize combines the visible
 * box, the page's quarter-turn rotation and the DPI. Each DrawPage first checks the pixel budget
 * for the kinds that draw pixels, then builds a new font collection and renderer. It attaches an
 * EPS writer or the output stream according to the kind, draws, and takes over the error text and
 * the work bitmap. SaveEPS and SaveMetafile read from the renderer kept after drawing, so they
 * report false until DrawPage has run.
 */
#include "PdxPageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

#include "CheckedMath.h"
#include "Exception.h"
#include "Limits.h"
#include "Metafile.h"
#include "PdxFontCollection.h"
#include "PdxRenderer.h"
#include "PdxStructure.h"

namespace orv::pdx {

namespace {

// The inherited Rotate goes to whole quarter turns, truncated toward zero: 450 gives 90, 135 gives
// 90, and -90 or -450 gives 270.
int32_t RotationDegrees(TPDFDictionary& page) {
  auto* rotate = PdxCast<TPDFNumeric>(InheritedValue(nullptr, &page, "Rotate"));
  const int32_t quarter = (rotate ? rotate->GetInteger() : 0) / 90 % 4;
  return quarter < 0 ? quarter * 90 + 360 : quarter * 90;
}

// The ceiling of points × DPI / 72, never below one pixel.
int PixelsOf(double points, double dpi) {
  // Letter width at 96 dpi: 612 × 96 / 72 = 816 pixels. A result of 8.5 becomes 9, and a NaN fails
  // the test below and becomes 1.
  const double pixels = std::ceil(points * dpi / 72);
  if (!(pixels >= 1)) return 1;
  return pixels > static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int>(pixels);
}

}  // namespace

TPdxPageSize PagePixelSize(TPDFDictionary& page, TPDFPageBox pageBox, double dpi) {
  // The size the renderer draws: a box outside the MediaBox is one point.
  const TPdxBox box = VisiblePageBox(nullptr, &page, pageBox);
  // A box of zero or negative extent counts as one point.
  double width = box.Urx - box.Llx > 0 ? box.Urx - box.Llx : 1;
  double height = box.Ury - box.Lly > 0 ? box.Ury - box.Lly : 1;
  const int32_t rotation = RotationDegrees(page);
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  return {PixelsOf(width, dpi), PixelsOf(height, dpi)};
}

TPdxContentPageRenderer::TPdxContentPageRenderer() = default;
TPdxContentPageRenderer::~TPdxContentPageRenderer() = default;

void TPdxContentPageRenderer::DrawPage() {
  if (!Page) throw TException("No page to draw");
  // The renderer only notes an oversized page in its error text and leaves
  // its bitmap as it was: a picture that is not the page must not be written.
  const TPdxPageSize size = PagePixelSize(*Page, PageBoxIndex, DPI);
  // An empty product, from overflow, counts as above the budget.
  const auto pixels = CheckedMul(size.Width, size.Height);
  // The EPS, GDI+ and HTML5 kinds skip the budget check.
  const bool drawsPixels = Kind == TPDFOutputKind::Bitmap || Kind == TPDFOutputKind::Metafile ||
                           Kind == TPDFOutputKind::EnhancedMetafile;
  if (drawsPixels && (!pixels || *pixels > limits::kMaxImagePixels))
    throw TException("Page size above the pixel budget");
  fonts_ = std::make_unique<TPDFFontCollection>();
  fonts_->MakeRasterizers = true;  // pages show their text
  fonts_->InstalledFaces = InstalledFaces;
  // Cleared before the renderer that owns the writer is replaced, so a non-EPS draw never keeps a
  // pointer into an earlier draw's writer.
  eps_ = nullptr;
  renderer_ = std::make_unique<TPDFRenderer>(fonts_.get());
  TPDFRenderer& renderer = *renderer_;
  renderer.GDIPlusSettings = Settings;
  renderer.GlyphMasks = GlyphMasks;
  renderer.DPI = DPI;
  renderer.PageBoxIndex = PageBoxIndex;
  renderer.Page = Page;
  renderer.OptionalContent = OptionalContent;
  renderer.Kind = Kind;
  if (Kind == TPDFOutputKind::EPS) {
    // The renderer owns the writer; eps_ only borrows it and stays valid while renderer_ lives.
    auto writer = std::make_unique<TPDFEPSExport>();
    eps_ = writer.get();
    renderer.SetEPSWriter(std::move(writer));
  }
  if (OutputStream && Kind == TPDFOutputKind::GDIPlusMetafile) renderer.SetMetafileStream(OutputStream);
  if (OutputStream && Kind == TPDFOutputKind::HTML5) renderer.SetHTMLStream(OutputStream);
  renderer.DrawPage();
  ErrorText = renderer.ErrorText;
  // The bitmap is moved out of the renderer, so the renderer no longer holds the picture.
  WorkBitmap = std::move(renderer.WorkBitmap());
}

bool TPdxContentPageRenderer::SaveEPS(TStream& stream) const {
  // False before any DrawPage, for a kind other than EPS, or when no writer was attached.
  if (!renderer_ || Kind != TPDFOutputKind::EPS || !eps_) return false;
  eps_->SaveToStream(stream);
  return true;
}

bool TPdxContentPageRenderer::SaveMetafile(TStream& stream) const {
  if (!renderer_ || (Kind != TPDFOutputKind::Metafile && Kind != TPDFOutputKind::EnhancedMetafile)) return false;
  renderer_->Metafile().SaveToStream(stream);
  return true;
}

std::unique_ptr<TPdxPageRenderer> NewPageRenderer() { return std::make_unique<TPdxContentPageRenderer>(); }

}  // namespace orv::pdx
