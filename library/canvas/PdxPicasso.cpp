#include "PdxPicasso.h"

#include <cmath>
#include <cstdio>
#include <exception>

#include "Bitmap.h"
#include "BitmapSurface.h"
#include "CheckedMath.h"
#include "Graphic.h"
#include "MetafileCanvas.h"
#include "PdxExtra.h"
#include "Rounding.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr std::wstring_view kDefaultLibrary = L"gdiplus.dll";
constexpr std::wstring_view kLazyInit = L"LazyInit";
constexpr int kHtmlDecimals = 3;
constexpr size_t kClipRegionStep = 100;

bool Finite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// GDI takes whole device units.
double Px(double v) { return SaturateCast<int32_t>(RoundHalfEven(v)); }

uint8_t Channel(int32_t color, int shift) { return static_cast<uint8_t>(static_cast<uint32_t>(color) >> shift); }

uint8_t OpacityByte(double opacity) {
  if (!(opacity > 0)) return 0;
  return opacity >= 1 ? 255 : static_cast<uint8_t>(RoundHalfEven(opacity * 255));
}

double Unit(double v) { return std::isfinite(v) ? std::fmin(std::fmax(v, 0.0), 1.0) : 1.0; }

void SetCairoColor(const TCairoDLL& cairo, cairo_t* c, int32_t color, double opacity) {
  cairo.set_source_rgba(c, Channel(color, 0) / 255.0, Channel(color, 8) / 255.0, Channel(color, 16) / 255.0,
                        Unit(opacity));
}

std::string HtmlColor(int32_t color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Channel(color, 0), Channel(color, 8), Channel(color, 16));
  return text;
}

std::string HtmlNumbers(std::initializer_list<double> values) {
  std::string text;
  for (const double v : values) {
    if (!text.empty()) text += ',';
    text += FormatPDFNumber(v, kHtmlDecimals);
  }
  return text;
}

TGpLineJoin GpJoin(TPdxLineJoin join) {
  switch (join) {
    case TPdxLineJoin::Round: return TGpLineJoin::Round;
    case TPdxLineJoin::Bevel: return TGpLineJoin::Bevel;
    case TPdxLineJoin::Miter: break;
  }
  return TGpLineJoin::Miter;
}

TGpLineCap GpCap(TPdxLineCap cap) {
  switch (cap) {
    case TPdxLineCap::Round: return TGpLineCap::Round;
    case TPdxLineCap::Square: return TGpLineCap::Square;
    case TPdxLineCap::Butt: break;
  }
  return TGpLineCap::Flat;
}

cairo_line_cap_t CairoCap(TPdxLineCap cap) {
  switch (cap) {
    case TPdxLineCap::Round: return CAIRO_LINE_CAP_ROUND;
    case TPdxLineCap::Square: return CAIRO_LINE_CAP_SQUARE;
    case TPdxLineCap::Butt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t CairoJoin(TPdxLineJoin join) {
  switch (join) {
    case TPdxLineJoin::Round: return CAIRO_LINE_JOIN_ROUND;
    case TPdxLineJoin::Bevel: return CAIRO_LINE_JOIN_BEVEL;
    case TPdxLineJoin::Miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_fill_rule_t CairoRule(TPdxFillRule rule) {
  return rule == TPdxFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

TGpFillMode GpRule(TPdxFillRule rule) {
  return rule == TPdxFillRule::NonZero ? TGpFillMode::Winding : TGpFillMode::Alternate;
}

bool PaintsFill(int paint) { return (paint & 2) != 0; }
bool PaintsStroke(int paint) { return (paint & 1) != 0; }

// A stream of the bytes, read from its start.
TMemoryStream StreamOf(const std::vector<uint8_t>& bytes) {
  return TMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

TPDFPicasso::TPDFPicasso() { clipRegions_.reserve(kClipRegionStep); }

TPDFPicasso::~TPDFPicasso() {
  try {
    graphics_.reset();  // a recorded metafile goes into its stream
    metafile_.reset();
    if (canvas_ != nullptr && surface_) {
      SurfaceToBitmap(surface_.get(), *canvas_);
    }
  } catch (const std::exception&) {
    // A target that cannot take the picture keeps what it had.
  }
  if (token_ != 0) GdiplusShutdown(token_);
}

void TPDFPicasso::UseGDI(TBitmap* canvas) {
  backEnd_ = TPicassoBackEnd::GDI;
  canvas_ = canvas;
  if (canvas == nullptr) return;  // a metafile canvas, if any, records
  if (!surface_) surface_ = SurfaceFromBitmap(*canvas);
  if (!surface_) return;
  gdiContext_.reset(cairo_create(surface_.get()));
  cairo_set_antialias(gdiContext_.get(), CAIRO_ANTIALIAS_NONE);
}

void TPDFPicasso::UseGDIPlus(TBitmap* canvas, const TGDIPlusSettings& settings) {
  settings_ = settings;
  canvas_ = canvas;
  backEnd_ = TPicassoBackEnd::GDIPlus;
  graphics_.reset();
  token_ = 0;
  if (StartGDIPlus() && CreateGraphics()) {
    SetPathModes();
    GdipSetPageUnit(graphics_.get(), TGpUnit::Pixel);
    path_.reset();
    return;
  }
  graphics_.reset();
  if (token_ != 0) GdiplusShutdown(token_);
  token_ = 0;
  UseGDI(canvas);
}

void TPDFPicasso::UseGDI(TMetafileCanvas& canvas) {
  backEnd_ = TPicassoBackEnd::GDI;
  metafileCanvas_ = &canvas;
}

void TPDFPicasso::UseGDIPlus(TMetafileCanvas& canvas, const TGDIPlusSettings& settings) {
  metafileCanvas_ = &canvas;
  UseGDIPlus(nullptr, settings);
}

bool TPDFPicasso::StartGDIPlus() {
  const std::wstring_view name = settings_.LibraryName.empty() ? kDefaultLibrary : settings_.LibraryName;
  if (GDIPlusLoadState() == TGdiPlusLoadState::NotLoaded) LoadGDIPlus(name);
  if (GDIPlusLoadState() != TGdiPlusLoadState::Loaded) return false;
  if (settings_.LibraryName != kLazyInit && GdiplusStartup(token_) != TGpStatus::Ok) return false;
  if (!FindImageEncoder(L"image/bmp", bmpEncoder_)) bmpEncoder_ = {};
  if (!FindImageEncoder(L"image/png", pngEncoder_)) pngEncoder_ = {};
  return true;
}

bool TPDFPicasso::CreateGraphics() {
  if (metafileMode_) {
    return metafileStream_ != nullptr &&
           GdipRecordMetafileStream(*metafileStream_, metafileWidth_, metafileHeight_, metafile_) == TGpStatus::Ok &&
           GdipGetImageGraphicsContext(metafile_.get(), graphics_) == TGpStatus::Ok;
  }
  if (metafileCanvas_ != nullptr) return GdipCreateFromHDC(metafileCanvas_, graphics_) == TGpStatus::Ok;
  if (deviceContextMode_) return GdipCreateFromHDC(deviceContext_, graphics_) == TGpStatus::Ok;
  if (canvas_ == nullptr) return false;
  surface_ = SurfaceFromBitmap(*canvas_);
  return surface_ && GdipCreateFromHDC(surface_.get(), graphics_) == TGpStatus::Ok;
}

void TPDFPicasso::SetPathModes() {
  const bool high = settings_.HighQuality != 0;
  GdipSetSmoothingMode(graphics_.get(), high ? TGpSmoothingMode::AntiAlias : TGpSmoothingMode::None);
  GdipSetInterpolationMode(graphics_.get(),
                           high ? TGpInterpolationMode::Bicubic : TGpInterpolationMode::NearestNeighbor);
  GdipSetPixelOffsetMode(graphics_.get(), TGpPixelOffsetMode::Half);
}

void TPDFPicasso::SetImageModes() {
  if (settings_.ImagePathModes != 0) return;
  GdipSetSmoothingMode(graphics_.get(), TGpSmoothingMode::None);
  GdipSetInterpolationMode(graphics_.get(), TGpInterpolationMode::NearestNeighbor);
  GdipSetPixelOffsetMode(graphics_.get(), TGpPixelOffsetMode::Half);
}

void TPDFPicasso::UseMetafileStream(int width, int height, TStream& stream) {
  metafileMode_ = true;
  metafileWidth_ = width;
  metafileHeight_ = height;
  metafileStream_ = &stream;
}

void TPDFPicasso::UseDeviceContext(int, int, cairo_surface_t* dc) {
  deviceContextMode_ = true;
  deviceContext_ = dc;
}

void TPDFPicasso::UseHTMLCanvas(TStream& stream) {
  backEnd_ = TPicassoBackEnd::HTML5;
  htmlStream_ = &stream;
  WriteHTML(
      "<!DOCTYPE html><html><head><script type=\"text/javascript\">\r\n"
      "function DirarAVIDivuvevDraw() {\r\n"
      "  var canvas = document.getElementById(\"PdxCanvas\");\r\n"
      "  if (canvas.getContext) {\r\n"
      "    var ctx = canvas.getContext(\"2d\");\r\n");
}

void TPDFPicasso::FinishHTMLCanvas(int width, int height) {
  if (backEnd_ != TPicassoBackEnd::HTML5) return;
  WriteHTML("  }\r\n}\r\n</script>\r\n</head><body onload=\"DirarAVIDivuvevDraw()\">\r\n<canvas id=\"PdxCanvas\" width=\"" +
            std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"></canvas>\r\n</body></html>");
}

void TPDFPicasso::WriteHTML(const std::string& text) {
  if (htmlStream_ != nullptr) htmlStream_->Write(text.data(), static_cast<int32_t>(text.size()));
}

void TPDFPicasso::UseCairo(cairo_t* context, const std::wstring& libraryPath, bool paintWhite) {
  auto binding = std::make_unique<TCairoDLL>();
  if (!binding->Load(libraryPath) || context == nullptr) return;
  cairo_ = std::move(binding);
  backEnd_ = TPicassoBackEnd::Cairo;
  cairoContext_.reset(cairo_->reference(context));
  if (!paintWhite) return;
  cairo_->set_source_rgba(cairoContext_.get(), 1, 1, 1, 1);
  cairo_->paint(cairoContext_.get());
}

void TPDFPicasso::SetDash(const TGPDashArray& dashes, double phase) {
  dashArray_ = dashes;
  dashPhase_ = phase;
}

void TPDFPicasso::SetFillRule(TPdxFillRule rule) {
  fillRule_ = rule;
  if (backEnd_ == TPicassoBackEnd::GDIPlus && path_) GdipSetPathFillMode(path_.get(), GpRule(rule));
}

void TPDFPicasso::SetClipRule(TPdxFillRule rule) {
  SetFillRule(rule);
  pendingClip_ = true;
  clipChanged_ = true;
}

cairo_t* TPDFPicasso::PathContext() const {
  if (backEnd_ == TPicassoBackEnd::GDI) return gdiContext_.get();
  if (backEnd_ == TPicassoBackEnd::Cairo) return cairoContext_.get();
  return nullptr;
}

void TPDFPicasso::SetCurrentPoint(double x, double y) {
  x_ = x;
  y_ = y;
}

void TPDFPicasso::BeginPath() {
  if (backEnd_ == TPicassoBackEnd::GDI && metafileCanvas_ != nullptr) metafileCanvas_->BeginPath();
  switch (backEnd_) {
    case TPicassoBackEnd::GDIPlus: GdipCreatePath(GpRule(fillRule_), path_); break;
    case TPicassoBackEnd::HTML5: WriteHTML("ctx.beginPath();"); break;
    default:
      if (cairo_t* c = PathContext()) cairo_new_path(c);
      break;
  }
}

void TPDFPicasso::MoveTo(double x, double y) {
  switch (backEnd_) {
    case TPicassoBackEnd::GDI:
      if (gdiContext_) cairo_move_to(gdiContext_.get(), Px(x), Px(y));
      if (metafileCanvas_ != nullptr) metafileCanvas_->MoveTo(Px(x), Px(y));
      break;
    case TPicassoBackEnd::GDIPlus:
      if (path_) GdipStartPathFigure(path_.get());
      break;
    case TPicassoBackEnd::HTML5: WriteHTML("ctx.moveTo(" + HtmlNumbers({x, y}) + ");"); break;
    case TPicassoBackEnd::Cairo:
      if (Finite({x, y})) cairo_->move_to(cairoContext_.get(), x, y);
      break;
    case TPicassoBackEnd::None: break;
  }
  SetCurrentPoint(x, y);
}

void TPDFPicasso::LineTo(double x, double y) {
  switch (backEnd_) {
    case TPicassoBackEnd::GDI:
      if (gdiContext_) cairo_line_to(gdiContext_.get(), Px(x), Px(y));
      if (metafileCanvas_ != nullptr) metafileCanvas_->LineTo(Px(x), Px(y));
      break;
    case TPicassoBackEnd::GDIPlus:
      GdipAddPathLine(path_.get(), static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(x),
                      static_cast<float>(y));
      break;
    case TPicassoBackEnd::HTML5: WriteHTML("ctx.lineTo(" + HtmlNumbers({x, y}) + ");"); break;
    case TPicassoBackEnd::Cairo:
      if (Finite({x, y})) cairo_->line_to(cairoContext_.get(), x, y);
      break;
    case TPicassoBackEnd::None: break;
  }
  SetCurrentPoint(x, y);
}

void TPDFPicasso::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  switch (backEnd_) {
    case TPicassoBackEnd::GDI:
      if (gdiContext_) cairo_curve_to(gdiContext_.get(), Px(x1), Px(y1), Px(x2), Px(y2), Px(x3), Px(y3));
      if (metafileCanvas_ != nullptr) metafileCanvas_->PolyBezierTo(Px(x1), Px(y1), Px(x2), Px(y2), Px(x3), Px(y3));
      break;
    case TPicassoBackEnd::GDIPlus:
      GdipAddPathBezier(path_.get(), static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(x1),
                        static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                        static_cast<float>(x3), static_cast<float>(y3));
      break;
    case TPicassoBackEnd::HTML5:
      WriteHTML("ctx.bezierCurveTo(" + HtmlNumbers({x1, y1, x2, y2, x3, y3}) + ");");
      break;
    case TPicassoBackEnd::Cairo:
      if (Finite({x1, y1, x2, y2, x3, y3})) cairo_->curve_to(cairoContext_.get(), x1, y1, x2, y2, x3, y3);
      break;
    case TPicassoBackEnd::None: break;
  }
  SetCurrentPoint(x3, y3);
}

// HTML5 has its own quadratic; the others draw the equivalent cubic.
void TPDFPicasso::QuadCurveTo(double x1, double y1, double x2, double y2) {
  if (backEnd_ == TPicassoBackEnd::HTML5) {
    WriteHTML("ctx.quadraticCurveTo(" + HtmlNumbers({x1, y1, x2, y2}) + ");");
    SetCurrentPoint(x2, y2);
    return;
  }
  const auto c = CubicControls(x_, y_, x1, y1, x2, y2);
  CurveTo(c[0], c[1], c[2], c[3], x2, y2);
}

void TPDFPicasso::ClosePath() {
  if (backEnd_ == TPicassoBackEnd::GDI && metafileCanvas_ != nullptr) metafileCanvas_->CloseFigure();
  switch (backEnd_) {
    case TPicassoBackEnd::GDIPlus: GdipClosePathFigure(path_.get()); break;
    case TPicassoBackEnd::HTML5: WriteHTML("ctx.closePath();"); break;
    default:
      if (cairo_t* c = PathContext()) cairo_close_path(c);
      break;
  }
}

void TPDFPicasso::Stroke() { Paint(TPaint::Stroke); }
void TPDFPicasso::Fill() { Paint(TPaint::Fill); }
void TPDFPicasso::FillAndStroke() { Paint(TPaint::FillAndStroke); }

void TPDFPicasso::Paint(TPaint paint) {
  switch (backEnd_) {
    case TPicassoBackEnd::GDI: PaintGDI(paint); break;
    case TPicassoBackEnd::GDIPlus: PaintGDIPlus(paint); break;
    case TPicassoBackEnd::HTML5: PaintHTML(paint); break;
    case TPicassoBackEnd::Cairo: PaintCairo(paint); break;
    case TPicassoBackEnd::None: break;
  }
}

// GDI pens are solid with round ends and joins, at least one pixel wide,
// and know no opacity. The fill follows the path's rule: GDI's default
// alternate fill would leave holes in non-zero paths.
void TPDFPicasso::PaintGDI(TPaint paint) {
  if (metafileCanvas_ != nullptr) return PaintGDIMetafile(paint);
  cairo_t* c = gdiContext_.get();
  if (c == nullptr) return;
  const int p = static_cast<int>(paint);
  if (PaintsFill(p)) {
    cairo_set_fill_rule(c, CairoRule(fillRule_));
    cairo_set_source_rgb(c, Channel(fillColor_, 0) / 255.0, Channel(fillColor_, 8) / 255.0,
                         Channel(fillColor_, 16) / 255.0);
    cairo_fill_preserve(c);
  }
  if (PaintsStroke(p)) {
    cairo_set_line_width(c, std::fmax(1.0, Px(lineWidth_)));
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_dash(c, nullptr, 0, 0);
    cairo_set_source_rgb(c, Channel(strokeColor_, 0) / 255.0, Channel(strokeColor_, 8) / 255.0,
                         Channel(strokeColor_, 16) / 255.0);
    cairo_stroke_preserve(c);
  }
  cairo_new_path(c);
}

// The same GDI calls recorded: a solid pen of whole pixels, a solid brush,
// and the stock null objects for what is not painted.
void TPDFPicasso::PaintGDIMetafile(TPaint paint) {
  TMetafileCanvas& dc = *metafileCanvas_;
  const int p = static_cast<int>(paint);
  if (PaintsStroke(p)) {
    TMetafilePen pen;
    pen.Color = static_cast<uint32_t>(strokeColor_);
    pen.Width = std::fmax(1.0, Px(lineWidth_));
    dc.SetPen(pen);
  } else {
    dc.SetNullPen();
  }
  if (PaintsFill(p)) {
    dc.SetFillMode(fillRule_ == TPdxFillRule::EvenOdd ? TMetafileFillMode::Alternate : TMetafileFillMode::Winding);
    dc.SetBrush(static_cast<uint32_t>(fillColor_));
  } else {
    dc.SetNullBrush();
  }
  dc.EndPath();
  if (paint == TPaint::Stroke) dc.StrokePath();
  else if (paint == TPaint::Fill) dc.FillPath();
  else dc.StrokeAndFillPath();
}

// The fill keeps the path (fill_preserve) so that the stroke of
// FillAndStroke draws the same one.
void TPDFPicasso::PaintCairo(TPaint paint) {
  cairo_t* c = cairoContext_.get();
  const TCairoDLL& cairo = *cairo_;
  const int p = static_cast<int>(paint);
  if (PaintsFill(p)) {
    cairo.set_fill_rule(c, CairoRule(fillRule_));
    SetCairoColor(cairo, c, fillColor_, fillOpacity_);
    if (PaintsStroke(p)) cairo.fill_preserve(c);
    else cairo.fill(c);
  }
  if (!PaintsStroke(p)) return;
  const double width = std::isfinite(lineWidth_) && lineWidth_ >= 0 ? lineWidth_ : 1.0;
  SetCairoColor(cairo, c, strokeColor_, strokeOpacity_);
  cairo.set_line_width(c, width);
  cairo.set_line_cap(c, CairoCap(lineCap_));
  cairo.set_line_join(c, CairoJoin(lineJoin_));
  if (std::isfinite(miterLimit_)) cairo.set_miter_limit(c, miterLimit_);
  std::vector<double> dashes;
  if (CairoAcceptsDash(dashArray_) && Finite({dashPhase_}))
    for (const float d : dashArray_) dashes.push_back(d * width);
  cairo.set_dash(c, dashes.data(), static_cast<int>(dashes.size()), dashes.empty() ? 0 : dashPhase_ * width);
  cairo.stroke(c);
}

void TPDFPicasso::PaintHTML(TPaint paint) {
  const int p = static_cast<int>(paint);
  if (PaintsFill(p)) WriteHTML("ctx.fillStyle = \"" + HtmlColor(fillColor_) + "\";ctx.fill();");
  if (PaintsStroke(p)) WriteHTML("ctx.strokeStyle = \"" + HtmlColor(strokeColor_) + "\";ctx.stroke();");
}

TGpArgb TPDFPicasso::FillArgb() const {
  return (uint32_t(OpacityByte(fillOpacity_)) << 24) | (ArgbFromColor(fillColor_) & 0xFFFFFF);
}

TGpArgb TPDFPicasso::StrokeArgb() const {
  return (uint32_t(OpacityByte(strokeOpacity_)) << 24) | (ArgbFromColor(strokeColor_) & 0xFFFFFF);
}

void TPDFPicasso::PaintGDIPlus(TPaint paint) {
  if (!path_) return;
  const int p = static_cast<int>(paint);
  PadTwoPointPath();
  std::unique_ptr<TGpPen> pen;
  if (PaintsStroke(p) && GdipCreatePen1(StrokeArgb(), static_cast<float>(lineWidth_), TGpUnit::Pixel, pen) ==
                             TGpStatus::Ok) {
    if (!dashArray_.empty()) {
      GdipSetPenDashArray(pen.get(), dashArray_);
      GdipSetPenDashOffset(pen.get(), static_cast<float>(dashPhase_));
    }
    GdipSetPenLineJoin(pen.get(), GpJoin(lineJoin_));
    GdipSetPenEndCap(pen.get(), GpCap(lineCap_));
    GdipSetPenStartCap(pen.get(), GpCap(lineCap_));
    GdipSetPenMiterLimit(pen.get(), static_cast<float>(miterLimit_));
  }
  if (PaintsFill(p)) {
    std::unique_ptr<TGpBrush> brush;
    GdipCreateSolidFill(FillArgb(), brush);
    GdipFillPath(graphics_.get(), brush.get(), path_.get());
  }
  if (pen) GdipDrawPath(graphics_.get(), pen.get(), path_.get());
  ApplyPendingClip();
  path_.reset();
}

bool TPDFPicasso::AddGlyph(const TGlyphShape& shape, const TPdxMatrix& placement, const TGlyphOutline& outline) {
  if (backEnd_ != TPicassoBackEnd::GDIPlus || !graphics_) return false;
  return GdipAddGlyph(graphics_.get(), GpRule(fillRule_), *glyphMasks_, shape, placement, outline);
}

void TPDFPicasso::FillGlyphs() {
  if (backEnd_ != TPicassoBackEnd::GDIPlus || !graphics_) return;
  TGpBrush brush;
  brush.Color = FillArgb();
  GdipFillGlyphs(graphics_.get(), &brush, *glyphMasks_);
}

void TPDFPicasso::ShareGlyphMasks(TGlyphMaskCache& masks) {
  masks.DropRun();
  glyphMasks_ = &masks;
}

// A path of one line gets a third point, a zero-length line at its end.
void TPDFPicasso::PadTwoPointPath() {
  int32_t count = 0;
  if (GdipGetPointCount(path_.get(), count) == TGpStatus::Ok && count == 2)
    GdipAddPathLine(path_.get(), static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(x_),
                    static_cast<float>(y_));
}

void TPDFPicasso::ApplyPendingClip() {
  if (!pendingClip_) return;
  GdipSetClipPath(graphics_.get(), path_.get(), TGpCombineMode::Intersect);
  savedRegion_ = nullptr;
  pendingClip_ = false;
}

void TPDFPicasso::DiscardPath() {
  if (backEnd_ == TPicassoBackEnd::GDIPlus && path_) {
    PadTwoPointPath();
    ApplyPendingClip();
  }
  if (cairo_t* c = PathContext()) cairo_new_path(c);
  if (backEnd_ == TPicassoBackEnd::GDI && metafileCanvas_ != nullptr) metafileCanvas_->AbortPath();
  path_.reset();
}

TPdxClipHandle TPDFPicasso::SaveClip() {
  if (backEnd_ != TPicassoBackEnd::GDIPlus) return nullptr;
  if (clipChanged_) {
    clipChanged_ = false;
    std::unique_ptr<TGpRegion> region;
    GdipCreateRegion(region);
    GdipGetClip(graphics_.get(), region.get());
    if (clipRegions_.size() == clipRegions_.capacity()) clipRegions_.reserve(clipRegions_.size() + kClipRegionStep);
    savedRegion_ = region.get();
    clipRegions_.push_back(std::move(region));
  }
  return savedRegion_;
}

void TPDFPicasso::RestoreClip(TPdxClipHandle region) {
  if (backEnd_ != TPicassoBackEnd::GDIPlus || region == savedRegion_) return;
  savedRegion_ = region;
  GdipSetClipRegion(graphics_.get(), region, TGpCombineMode::Replace);
}

void TPDFPicasso::DrawBitmapRect(const TBitmap& bitmap, double x, double y, double w, double h) {
  if (backEnd_ == TPicassoBackEnd::GDIPlus) {
    try {
      TMemoryStream stream = StreamOf(bitmap.SaveToBytes());
      DrawLoaded(stream, false, [&](const TGpImage& image) {
        GdipDrawImageRect(graphics_.get(), &image, static_cast<float>(x), static_cast<float>(y),
                          static_cast<float>(w), static_cast<float>(h));
      });
    } catch (const std::exception&) {
      // A bitmap that cannot be saved draws nothing.
    }
    return;
  }
  cairo_t* c = backEnd_ == TPicassoBackEnd::GDI ? gdiContext_.get() : nullptr;
  const double left = Px(x), top = Px(y), right = Px(x + w), bottom = Px(y + h);
  if (backEnd_ == TPicassoBackEnd::GDI && metafileCanvas_ != nullptr && left != right && top != bottom)
    metafileCanvas_->StretchDraw(left, top, right - left, bottom - top, bitmap);
  if (c == nullptr || bitmap.Empty()) return;
  if (left == right || top == bottom) return;
  const TCairoSurface source = SurfaceFromBitmap(bitmap);
  if (!source) return;
  cairo_save(c);
  cairo_new_path(c);
  cairo_rectangle(c, std::fmin(left, right), std::fmin(top, bottom), std::fabs(right - left),
                  std::fabs(bottom - top));
  cairo_translate(c, left, top);
  cairo_scale(c, (right - left) / bitmap.Width(), (bottom - top) / bitmap.Height());
  cairo_set_source_surface(c, source.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
  cairo_fill(c);
  cairo_restore(c);
}

void TPDFPicasso::DrawLoaded(TStream& stream, bool useIcm, const std::function<void(const TGpImage&)>& draw) {
  if (backEnd_ != TPicassoBackEnd::GDIPlus || !graphics_) return;
  std::unique_ptr<TGpImage> image;
  const TGpStatus status =
      useIcm ? GdipLoadImageFromStreamICM(stream, image) : GdipLoadImageFromStream(stream, image);
  if (status == TGpStatus::Ok) draw(*image);
}

void TPDFPicasso::DrawImageStreamRect(TStream& stream, bool useIcm, double x, double y, double w, double h) {
  DrawLoaded(stream, useIcm, [&](const TGpImage& image) {
    GdipDrawImageRect(graphics_.get(), &image, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                      static_cast<float>(h));
  });
}

void TPDFPicasso::DrawImageStream(TStream& stream, double x1, double y1, double x2, double y2, double x3,
                                  double y3) {
  DrawLoaded(stream, false, [&](const TGpImage& image) {
    const TGpPointF points[] = {{static_cast<float>(x1), static_cast<float>(y1)},
                                {static_cast<float>(x2), static_cast<float>(y2)},
                                {static_cast<float>(x3), static_cast<float>(y3)}};
    SetImageModes();
    GdipDrawImagePoints(graphics_.get(), &image, points);
    SetPathModes();
  });
}

void TPDFPicasso::DrawImageStreamColorKey(TStream& stream, int sourceWidth, double x1, double y1, double x2,
                                          double y2, double x3, double y3, int sourceHeight, TGpArgb colorLow,
                                          TGpArgb colorHigh) {
  DrawLoaded(stream, false, [&](const TGpImage& image) {
    std::unique_ptr<TGpImageAttributes> attributes;
    GdipCreateImageAttributes(attributes);
    GdipSetImageAttributesColorKeys(attributes.get(), true, colorLow, colorHigh);
    const TGpPointF points[] = {{static_cast<float>(x1), static_cast<float>(y1)},
                                {static_cast<float>(x2), static_cast<float>(y2)},
                                {static_cast<float>(x3), static_cast<float>(y3)}};
    SetImageModes();
    GdipDrawImagePointsRect(graphics_.get(), &image, points, 0, 0, static_cast<float>(sourceWidth),
                            static_cast<float>(sourceHeight), TGpUnit::Pixel, attributes.get());
    SetPathModes();
  });
}

void TPDFPicasso::DrawGraphic(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                              double y3) {
  if (backEnd_ != TPicassoBackEnd::GDIPlus) return;
  try {
    TMemoryStream stream = StreamOf(graphic.SaveToBytes());
    DrawImageStream(stream, x1, y1, x2, y2, x3, y3);
  } catch (const std::exception&) {
    // A graphic that cannot save itself draws nothing.
  }
}

void TPDFPicasso::DrawImage(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                            double y3) {
  DrawGraphic(graphic, x1, y1, x2, y2, x3, y3);
}

bool TPDFPicasso::EncodeImageStream(TStream& source, TStream& dest, const TGpClsid& encoder) {
  if (GDIPlusLoadState() != TGdiPlusLoadState::Loaded) return false;
  std::unique_ptr<TGpImage> image;
  if (GdipLoadImageFromStream(source, image) != TGpStatus::Ok) return false;
  return GdipSaveImageToStream(image.get(), dest, encoder) == TGpStatus::Ok;
}

}  // namespace orv::pdx
