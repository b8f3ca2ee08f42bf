#include "PdxRenderer.h"

#include <algorithm>
#include <cmath>

#include "AffineMatrix.h"
#include "Bitmap.h"
#include "Limits.h"
#include "Metafile.h"
#include "MetafileCanvas.h"
#include "PdxFontCollection.h"

namespace orv::pdx {

namespace {

constexpr const char* kBoxNames[] = {"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// Ceiling of size × dpi / 72: the page is never cut by rounding down.
int PixelSize(double size, double dpi) {
  const double exact = size * dpi / 72;
  double pixels = std::nearbyint(exact);
  if (pixels < exact) pixels += 1;
  return static_cast<int>(pixels);
}

bool IsMetafileKind(TPDFOutputKind kind) {
  return kind == TPDFOutputKind::Metafile || kind == TPDFOutputKind::EnhancedMetafile;
}

// Kinds whose page is drawn on the work bitmap.
bool DrawsOnWorkBitmap(TPDFOutputKind kind) { return kind == TPDFOutputKind::Bitmap; }

// Kinds that draw on a surface the renderer sizes from the page.
bool HasCanvasSurface(TPDFOutputKind kind) {
  return DrawsOnWorkBitmap(kind) || IsMetafileKind(kind) || kind >= TPDFOutputKind::GDIPlusMetafile;
}

// A metafile's side: size × dpi / 72 rounded to the nearest pixel, at
// least one so that the picture is never empty.
int MetafileSize(double size, double dpi) { return std::max(1, static_cast<int>(std::nearbyint(size * dpi / 72))); }

// The rectangle of output pixels filled white.
void PaintWhite(TPDFPicasso& canvas, double x, double y, double w, double h) {
  canvas.SetFillColor(0xFFFFFF);
  canvas.BeginPath();
  canvas.MoveTo(x, y);
  canvas.LineTo(x + w, y);
  canvas.LineTo(x + w, y + h);
  canvas.LineTo(x, y + h);
  canvas.ClosePath();
  canvas.Fill();
}

// Kind 6's page device: it draws nothing and has the renderer keep the
// encoded images in its image list.
class TImageListDevice final : public TPDFPathlessCanvas {
 public:
  TPdxImageUse ImageUse() const override { return TPdxImageUse::Encoded; }
};

}  // namespace

std::string_view PageBoxName(TPDFPageBox box) {
  const auto index = static_cast<int32_t>(box);
  const bool known = index >= 1 && index <= 5;
  return kBoxNames[known ? index - 1 : 1];
}

namespace {

TPdxMatrix Translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
TPdxMatrix Scaling(double x, double y) { return {x, 0, 0, y, 0, 0}; }

}  // namespace

void MatrixMultiply(TPdxMatrix& result, const TPdxMatrix& a, const TPdxMatrix& b) { result = Compose(a, b); }

TPdxPoint MatrixTransformPoint(const TPdxMatrix& m, TPdxPoint p) {
  const TPointD mapped = Transform(m, p.X, p.Y);
  return {mapped.X, mapped.Y};
}

void MatrixSet(TPdxMatrix& m, double a, double b, double c, double d, double e, double f) {
  m = {a, b, c, d, e, f};
}

bool ReadBox(TPDFObject* object, bool exact, TPdxBox& box) {
  auto* array = PdxCast<TPDFArray>(object);
  const auto v = array ? array->ResolvedNumbers() : std::nullopt;
  if (!v || (exact ? v->size() != 4 : v->size() < 4)) return false;
  box = {std::min((*v)[0], (*v)[2]), std::min((*v)[1], (*v)[3]), std::max((*v)[0], (*v)[2]),
         std::max((*v)[1], (*v)[3])};
  return true;
}

namespace {

// A box without area is no box: the peers fall back as for an absent one.
bool ReadAreaBox(const TPDFLookupObject& lookup, TPDFDictionary* page, std::string_view name, TPdxBox& box) {
  TPdxBox read;
  if (!page || !ReadBox(InheritedValue(lookup, page, name), false, read) || !(read.Urx > read.Llx && read.Ury > read.Lly))
    return false;
  box = read;
  return true;
}

}  // namespace

bool ReadPageBox(const TPDFLookupObject& lookup, TPDFDictionary* page, std::string_view name, TPdxBox& box) {
  if (ReadAreaBox(lookup, page, name, box)) return true;
  if (name == "MediaBox") return false;
  return (name != "CropBox" && ReadAreaBox(lookup, page, "CropBox", box)) || ReadAreaBox(lookup, page, "MediaBox", box);
}

TPdxBox VisiblePageBox(const TPDFLookupObject& lookup, TPDFDictionary* page, TPDFPageBox pageBox) {
  TPdxBox box, media;
  ReadPageBox(lookup, page, PageBoxName(pageBox), box);
  ReadPageBox(lookup, page, "MediaBox", media);
  return {std::max(box.Llx, media.Llx), std::max(box.Lly, media.Lly), std::min(box.Urx, media.Urx),
          std::min(box.Ury, media.Ury)};
}

TPDFRenderer::TPDFRenderer(TPDFFontCollection* fonts)
    : fonts_(fonts),
      workBitmap_(std::make_unique<TBitmap>(1, 1)),
      metafile_(std::make_unique<TMetafile>()) {
  GDIPlusSettings.LibraryName = L"gdiplus.dll";
  GDIPlusSettings.HighQuality = 1;
}

TPDFRenderer::~TPDFRenderer() = default;

TPDFObject* TPDFRenderer::ResolveObject(TPDFObject* object) {
  return ResolveThrough(OnLookupObject, object);
}

TPDFObject* TPDFRenderer::GetInheritedValue(TPDFDictionary* dictionary, std::string_view key) {
  return InheritedValue(OnLookupObject, dictionary, key);
}

bool TPDFRenderer::GetPageBox(std::string_view name, TPdxBox& box) { return ReadPageBox(OnLookupObject, Page, name, box); }

void TPDFRenderer::ReadBoxes(TPdxBox& box) { box = VisiblePageBox(OnLookupObject, Page, PageBoxIndex); }

int32_t TPDFRenderer::PageRotation() {
  auto* number = PdxCast<TPDFNumeric>(GetInheritedValue(Page, "Rotate"));
  const int32_t value = number ? number->GetInteger() : 0;
  const int32_t degrees = (value / 90) % 4 * 90;
  return degrees < 0 ? degrees + 360 : degrees;
}

void TPDFRenderer::PrependMatrix(const TPdxMatrix& m) { MatrixMultiply(matrix_, m, matrix_); }

void TPDFRenderer::DrawPage() {
  inheritState_ = false;
  // Symbolic TrueType fonts read their /Differences only for text extraction.
  if (fonts_) fonts_->TextExtraction = Kind == TPDFOutputKind::TextExtraction;
  // Zero, negative and NaN resolutions render at 1 DPI.
  if (!(DPI > 0)) DPI = 1;
  if (Kind == TPDFOutputKind::TextExtraction) DPI = 72;
  printing_ = Kind == TPDFOutputKind::Printer;
  TPdxBox box;
  ReadBoxes(box);
  optionalContent_.Read(OptionalContent, [this](TPDFObject* object) { return ResolveObject(object); }, printing_);
  // A box wholly outside the MediaBox has no area: one point, like an empty one.
  double W = box.Urx - box.Llx > 0 ? box.Urx - box.Llx : 1;
  double H = box.Ury - box.Lly > 0 ? box.Ury - box.Lly : 1;
  const int32_t rotation = PageRotation();
  if (rotation == 90 || rotation == 270) std::swap(W, H);
  matrix_ = kIdentityMatrix;
  pagePicturePixels_ = 0;
  inlineImageNames_.clear();
  shadings_.clear();
  cells_.clear();
  pageBox_ = box;
  if (Kind == TPDFOutputKind::Printer) return DrawOnPrinter(rotation, W, H, box);
  if (!HasCanvasSurface(Kind)) return DrawWithoutSurface(box);
  const double pixels = std::ceil(W * DPI / 72) * std::ceil(H * DPI / 72);
  if (!(pixels <= static_cast<double>(limits::kMaxImagePixels))) {
    ErrorText = "Page size above the pixel budget";
    return;
  }
  const bool metafile = IsMetafileKind(Kind);
  const int w = metafile ? MetafileSize(W, DPI) : PixelSize(W, DPI);
  const int h = metafile ? MetafileSize(H, DPI) : PixelSize(H, DPI);
  PlacePage(h, rotation, W, H, box);
  if (metafile) return RecordMetafile(w, h);
  DrawOnCanvas(DrawsOnWorkBitmap(Kind) ? workBitmap_.get() : nullptr, w, h);
}

// The page recorded through a metafile canvas over the metafile, which
// the canvas completes as it goes; the frame's millimetres are the page's
// at the DPI.
void TPDFRenderer::RecordMetafile(int w, int h) {
  metafile_->Clear();
  metafile_->SetEnhanced(Kind == TPDFOutputKind::EnhancedMetafile);
  metafile_->SetSize(w, h);
  metafile_->SetPixelsPerInch(static_cast<int>(std::lround(std::clamp(DPI, 1.0, 65536.0))));
  TMetafileCanvas dc(*metafile_);
  struct TForget {  // also when an exception leaves the drawing
    TMetafileCanvas*& canvas;
    ~TForget() { canvas = nullptr; }
  } forget{metafileCanvas_ = &dc};
  DrawOnCanvas(nullptr, w, h);
}

// Kinds without a raster surface see the content in user space: no base
// matrix, no rotation. Their page device is the output's writer or the
// image list; the picture canvas has no back end.
void TPDFRenderer::DrawWithoutSurface(const TPdxBox& box) {
  TPDFPicasso canvas;
  TImageListDevice imageList;
  canvas_ = &canvas;
  device_ = &canvas;
  if (Kind == TPDFOutputKind::EPS && eps_) device_ = eps_.get();
  if (Kind == TPDFOutputKind::TextExtraction && funnel_) device_ = funnel_.get();
  if (Kind == TPDFOutputKind::ImageList) device_ = &imageList;
  glyphScope_ = canvas.NewGlyphScope();
  baseMatrix_ = matrix_;
  device_->BeginUserPage(box.Llx, box.Lly, box.Urx, box.Ury);
  RunContent(canvas, Page, nullptr, nullptr);
  device_->EndUserPage();
  canvas_ = nullptr;
  device_ = nullptr;
}

void TPDFRenderer::DrawOnPrinter(int rotation, double W, double H, const TPdxBox& box) {
  TBitmap* surface = PrinterRecord ? PrinterRecord->GetCanvas() : nullptr;
  TPrinterHandle caps = PrinterRecord ? PrinterRecord->GetHandle() : nullptr;
  if (!surface || !caps) {
    ErrorText = "No printer to draw on";
    return;
  }
  surface->FillRect(0, 0, caps->PhysicalWidth, caps->PhysicalHeight, 0xFFFFFF);
  PlaceOnPrinter(W, H, *caps);
  RotateAndShift(rotation, W, H, box);
  DrawOnCanvas(surface, caps->PhysicalWidth, caps->PhysicalHeight);
}

// The page on the printer's sheet (device pixels, the printable page's
// origin at the physical offset), scaled and turned as the fit mode and
// AutoRotate ask.
void TPDFRenderer::PlaceOnPrinter(double W, double H, const TPrinterDeviceCaps& caps) {
  const double pw = PrinterRecord->GetPageWidth(), ph = PrinterRecord->GetPageHeight();
  const double PW = caps.PhysicalWidth, PH = caps.PhysicalHeight;
  const double ox = caps.PhysicalOffsetX, oy = caps.PhysicalOffsetY;
  const double k = 72 / DPI;
  PrependMatrix(Translation(-ox, PH - oy));
  PrependMatrix(Scaling(DPI / 72, -DPI / 72));
  const auto turned = [&] { return AutoRotate && ((W > H && pw < ph) || (W < H && pw > ph)); };
  const bool fits = FitMode == TPDFFitMode::FitToPaper || FitMode == TPDFFitMode::ShrinkToPaper;
  double M = 1;
  if (fits) {
    const bool turn = turned();
    const double sx = pw * k / (turn ? H : W), sy = ph * k / (turn ? W : H);
    M = sx < sy ? sx : sy;
    if (FitMode == TPDFFitMode::ShrinkToPaper && M > 1) M = 1;
    W *= M, H *= M;
    if (!AutoRotate) PrependMatrix(Translation(-((W - pw * k) / 2 - ox * k), -((H - ph * k) / 2 - (PH - ph - oy) * k)));
  }
  if (AutoRotate) {
    const bool turn = turned();
    const double across = turn ? ph : pw, down = turn ? pw : ph;
    const double P = M != 1 ? (W - across * k) / 2 - ox * k : (W - (turn ? PH : PW) * k) / 2;
    const double O = M != 1 ? (H - down * k) / 2 - (PH - ph - oy) * k : (H - (turn ? PW : PH) * k) / 2;
    PrependMatrix(turn ? TPdxMatrix{0, 1, -1, 0, H - O, -P} : Translation(-P, -O));
  }
  if (!AutoRotate && !fits) PrependMatrix(Translation(0, PH * k - H));
  if (M != 1) PrependMatrix(Scaling(M, M));
}

void TPDFRenderer::PlacePage(int h, int rotation, double W, double H, const TPdxBox& box) {
  if (Kind == TPDFOutputKind::DeviceContext) {
    PrependMatrix({1, 0, 0, 1, static_cast<double>(DeviceOffsetX), static_cast<double>(DeviceOffsetY)});
  }
  PrependMatrix({DPI / 72, 0, 0, -DPI / 72, 0, static_cast<double>(h)});
  RotateAndShift(rotation, W, H, box);
}

void TPDFRenderer::RotateAndShift(int rotation, double W, double H, const TPdxBox& box) {
  if (rotation == 90) PrependMatrix({0, -1, 1, 0, 0, H});
  if (rotation == 180) PrependMatrix({-1, 0, 0, -1, W, H});
  if (rotation == 270) PrependMatrix({0, 1, -1, 0, W, 0});
  PrependMatrix(Translation(-box.Llx, -box.Lly));
}

void TPDFRenderer::DrawOnCanvas(TBitmap* surface, int w, int h) {
  if (DrawsOnWorkBitmap(Kind)) workBitmap_->SetSize(w, h);  // a white page
  TPDFPicasso canvas;
  canvas_ = &canvas;
  device_ = &canvas;
  BindCanvas(canvas, surface, w, h);
  if (PageBlends()) canvas.BlendOnClearBackdrop();
  if (GlyphMasks) canvas.ShareGlyphMasks(*GlyphMasks);
  glyphScope_ = canvas.NewGlyphScope();
  baseMatrix_ = matrix_;
  RunContent(canvas, Page, nullptr, nullptr);
  if (Kind == TPDFOutputKind::HTML5) canvas.FinishHTMLCanvas(w, h);
  canvas_ = nullptr;
  device_ = nullptr;
}

void TPDFRenderer::BindCanvas(TPDFPicasso& canvas, TBitmap* surface, int w, int h) {
  if (TPDFDamageReport* damage = Page && Page->Owner ? Page->Owner->Damage : nullptr)
    canvas.OnPictureNotDrawn = [damage] { damage->Record(TPDFDamageKind::PictureNotDrawn); };
  if (Kind == TPDFOutputKind::GDIPlusMetafile && metafileStream_) canvas.UseMetafileStream(w, h, *metafileStream_);
  if (Kind == TPDFOutputKind::DeviceContext) {
    canvas.UseDeviceContext(w, h, DeviceContext);
  }
  if (Kind == TPDFOutputKind::HTML5) {
    if (htmlStream_) canvas.UseHTMLCanvas(*htmlStream_);
  } else if (Kind == TPDFOutputKind::Cairo) {
    canvas.UseCairo(CairoContext, CairoLibraryPath, CairoPaintWhite);
  } else if (metafileCanvas_ != nullptr) {
    if (GDIPlusSettings.UseGDIPlus) canvas.UseGDIPlus(*metafileCanvas_, GDIPlusSettings);
    else canvas.UseGDI(*metafileCanvas_);
  } else if (!surface || GDIPlusSettings.UseGDIPlus) {
    // The metafile stream and the device context exist only for GDI+,
    // whatever the flag says.
    canvas.UseGDIPlus(surface, GDIPlusSettings);
  } else {
    canvas.UseGDI(surface);
  }
  // A metafile starts empty: its page is painted white as a bitmap's is.
  if (metafileCanvas_ != nullptr) PaintWhite(canvas, 0, 0, w, h);
  if (Kind == TPDFOutputKind::DeviceContext && EraseDeviceContext) PaintWhite(canvas, DeviceOffsetX, DeviceOffsetY, w, h);
}

}  // namespace orv::pdx
