/*
 * Turns drawing calls into enhanced-metafile records appended to a TMetafile through AppendRecord,
 * which drops them past its limits. The constructor writes an anisotropic mapping of sixteen
 * logical units a pixel, a transparent background and one saved state that ResetClip returns to;
 * the destructor stores the largest handle table used. Pens and brushes take the lowest free
 * handle from a table whose entry 0 is reserved. The selected pen, brush, fill mode and miter
 * limit are cached so an unchanged setting writes nothing, and RestoreDC forgets that cache. Path
 * calls also track their points' pixel extent for the bounds of painting records.
 */
#include "MetafileCanvas.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "CheckedMath.h"
#include "EmfRecords.h"
#include "Metafile.h"

namespace orv {
namespace {

using emf::TRecordType;
using emf::TRecordWriter;

constexpr int32_t kLastSavedState = -1;

// NaN and infinities become 0; finite values are clamped to ±2e9 before rounding so llround cannot
// overflow, then saturated to the int32 range.
int32_t Saturated(double value) {
  if (!std::isfinite(value)) return 0;
  return SaturateCast<int32_t>(std::llround(std::clamp(value, -2e9, 2e9)));
}

uint32_t PenStyle(const TMetafilePen& pen) {
  uint32_t style = emf::kPenGeometric | (pen.Dashes.empty() ? 0 : emf::kPenUserStyle);
  switch (pen.Cap) {
    case TMetafileLineCap::Flat: style |= emf::kPenEndCapFlat; break;
    case TMetafileLineCap::Square: style |= emf::kPenEndCapSquare; break;
    case TMetafileLineCap::Round: style |= emf::kPenEndCapRound; break;
  }
  switch (pen.Join) {
    case TMetafileLineJoin::Miter: style |= emf::kPenJoinMiter; break;
    case TMetafileLineJoin::Bevel: style |= emf::kPenJoinBevel; break;
    case TMetafileLineJoin::Round: style |= emf::kPenJoinRound; break;
  }
  return style;
}

}  // namespace

// The window is the frame in sixteenths of a pixel and the viewport the frame in pixels, which is
// what lets every coordinate be written as Logical(pixels).
TMetafileCanvas::TMetafileCanvas(TMetafile& metafile) : metafile_(metafile), handles_(1, true) {
  const int32_t w = metafile.Width(), h = metafile.Height();
  Add(TRecordWriter(TRecordType::SetMapMode).U32(emf::kMapModeAnisotropic).Take());
  Add(TRecordWriter(TRecordType::SetWindowExtEx).I32(w * kUnitsPerPixel).I32(h * kUnitsPerPixel).Take());
  Add(TRecordWriter(TRecordType::SetViewportExtEx).I32(w).I32(h).Take());
  Add(TRecordWriter(TRecordType::SetBkMode).U32(emf::kBkModeTransparent).Take());
  // The state without clip that ResetClip goes back to.
  SaveDC();
}

// The count is the table's greatest size, reserved entry included: one pen and one brush alive at
// once give 3.
TMetafileCanvas::~TMetafileCanvas() { metafile_.SetHandleCount(static_cast<int>(maxHandles_)); }

bool TMetafileCanvas::Add(std::vector<uint8_t> record) { return metafile_.AppendRecord(record); }

// Example: 2.5 pixels are written as 40 logical units.
int32_t TMetafileCanvas::Logical(double pixels) const { return Saturated(pixels * kUnitsPerPixel); }

// A point with a non-finite coordinate does not widen the extent; the first finite point after
// BeginPath starts it.
void TMetafileCanvas::Point(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (pathEmpty_) {
    left_ = right_ = x, top_ = bottom_ = y;
    pathEmpty_ = false;
  }
  left_ = std::min(left_, x), right_ = std::max(right_, x);
  top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
}

// Handles are reused lowest first; entry 0 is marked used from the start, so 0 is never handed out
// and can mean no handle.
uint32_t TMetafileCanvas::NewHandle() {
  const auto free = std::find(handles_.begin(), handles_.end(), false);
  const auto handle = static_cast<uint32_t>(free - handles_.begin());
  if (free == handles_.end()) handles_.push_back(true);
  else *free = true;
  maxHandles_ = std::max(maxHandles_, handles_.size());
  return handle;
}

// A handle of 0 writes nothing; otherwise the object is deleted in the record stream, its slot
// freed and the caller's variable set to 0.
void TMetafileCanvas::FreeHandle(uint32_t& handle) {
  if (handle == 0) return;
  Add(TRecordWriter(TRecordType::DeleteObject).U32(handle).Take());
  handles_[handle] = false;
  handle = 0;
}

void TMetafileCanvas::BeginPath() {
  // Starting a path resets the extent, so painting records bound only this path's points.
  pathEmpty_ = true;
  Add(TRecordWriter(TRecordType::BeginPath).Take());
}

void TMetafileCanvas::MoveTo(double x, double y) {
  Point(x, y);
  Add(TRecordWriter(TRecordType::MoveToEx).I32(Logical(x)).I32(Logical(y)).Take());
}

void TMetafileCanvas::LineTo(double x, double y) {
  Point(x, y);
  Add(TRecordWriter(TRecordType::LineTo).I32(Logical(x)).I32(Logical(y)).Take());
}

void TMetafileCanvas::PolyBezierTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  for (auto [x, y] : {std::pair{x1, y1}, {x2, y2}, {x3, y3}}) Point(x, y);
  TRecordWriter record(TRecordType::PolyBezierTo);
  // The bounds are device pixels around the three given points only, not the current position; the
  // points follow in logical units.
  record.I32(Saturated(std::floor(std::min({x1, x2, x3})))).I32(Saturated(std::floor(std::min({y1, y2, y3}))));
  record.I32(Saturated(std::ceil(std::max({x1, x2, x3})))).I32(Saturated(std::ceil(std::max({y1, y2, y3}))));
  record.U32(3);
  for (double v : {x1, y1, x2, y2, x3, y3}) record.I32(Logical(v));
  Add(record.Take());
}

void TMetafileCanvas::CloseFigure() { Add(TRecordWriter(TRecordType::CloseFigure).Take()); }
void TMetafileCanvas::EndPath() { Add(TRecordWriter(TRecordType::EndPath).Take()); }
void TMetafileCanvas::AbortPath() { Add(TRecordWriter(TRecordType::AbortPath).Take()); }

// Path painting records carry the device pixels they touch.
void TMetafileCanvas::PutPathRecord(uint32_t type) {
  TRecordWriter record(static_cast<TRecordType>(type));
  if (pathEmpty_) {
    // With no finite point the bounds have right and bottom below left and top, an empty
    // rectangle.
    record.I32(0).I32(0).I32(-1).I32(-1);
  } else {
    // Rounding outward keeps fractional points inside: a path from 1.2 to 3.5 gives bounds 1..4.
    record.I32(Saturated(std::floor(left_))).I32(Saturated(std::floor(top_)));
    record.I32(Saturated(std::ceil(right_))).I32(Saturated(std::ceil(bottom_)));
  }
  Add(record.Take());
}

void TMetafileCanvas::FillPath() { PutPathRecord(static_cast<uint32_t>(TRecordType::FillPath)); }
void TMetafileCanvas::StrokePath() { PutPathRecord(static_cast<uint32_t>(TRecordType::StrokePath)); }
void TMetafileCanvas::StrokeAndFillPath() { PutPathRecord(static_cast<uint32_t>(TRecordType::StrokeAndFillPath)); }

void TMetafileCanvas::SelectClipPath() {
  Add(TRecordWriter(TRecordType::SelectClipPath).U32(emf::kRegionAnd).Take());
}

void TMetafileCanvas::ResetClip() {
  // Restoring the state saved by the constructor drops the clip, and saving again leaves a state
  // for the next reset; the restore also clears the cached settings.
  RestoreDC();
  SaveDC();
}

void TMetafileCanvas::SaveDC() { Add(TRecordWriter(TRecordType::SaveDC).Take()); }

// The restored state selects what it had; the next pen, brush, fill mode
// and miter limit are recorded again.
void TMetafileCanvas::RestoreDC() {
  Add(TRecordWriter(TRecordType::RestoreDC).I32(kLastSavedState).Take());
  // Unknown matches neither Null nor Own, so the next SetPen, SetBrush, SetNullPen or SetNullBrush
  // writes a selection.
  penSelected_ = brushSelected_ = TSelected::Unknown;
  fillMode_.reset();
  miterLimit_.reset();
}

void TMetafileCanvas::SetPen(const TMetafilePen& pen) {
  // The miter limit is recorded only for mitered pens, rounded and held to 1..1000 (4.6 becomes
  // 5), and written only when it differs from the last one written.
  if (pen.Join == TMetafileLineJoin::Miter) {
    const uint32_t limit = static_cast<uint32_t>(std::clamp(std::lround(pen.MiterLimit), 1L, 1000L));
    if (miterLimit_ != limit) Add(TRecordWriter(TRecordType::SetMiterLimit).U32(limit).Take());
    miterLimit_ = limit;
  }
  // An equal pen that already has a handle is only selected again, and only when it may not be
  // selected.
  if (pen_ == pen && penHandle_ != 0) {
    if (penSelected_ != TSelected::Own) Add(TRecordWriter(TRecordType::SelectObject).U32(penHandle_).Take());
    penSelected_ = TSelected::Own;
    return;
  }
  uint32_t old = penHandle_;
  // The new handle is taken before the old one is freed, so the two differ, and the old pen is
  // deleted only after the new one is selected.
  penHandle_ = NewHandle();
  TRecordWriter record(TRecordType::ExtCreatePen);
  record.U32(penHandle_).U32(0).U32(0).U32(0).U32(0);  // no pattern bitmap
  // Width is in logical units and never negative; only the low 24 bits of the colour are kept.
  record.U32(PenStyle(pen)).U32(static_cast<uint32_t>(std::max(0, Logical(pen.Width)))).U32(0);
  record.U32(pen.Color & 0xFFFFFF).U32(0).U32(static_cast<uint32_t>(pen.Dashes.size()));
  // A dash shorter than one logical unit is written as 1.
  for (double dash : pen.Dashes) record.U32(static_cast<uint32_t>(std::max(1, Logical(dash))));
  Add(record.Take());
  Add(TRecordWriter(TRecordType::SelectObject).U32(penHandle_).Take());
  FreeHandle(old);
  pen_ = pen;
  penSelected_ = TSelected::Own;
}

void TMetafileCanvas::SetNullPen() {
  // The own pen keeps its handle and cache, so a later SetPen with the same pen just selects it
  // again.
  if (penSelected_ == TSelected::Null) return;
  Add(TRecordWriter(TRecordType::SelectObject).U32(emf::kNullPen).Take());
  penSelected_ = TSelected::Null;
}

void TMetafileCanvas::SetBrush(uint32_t color) {
  // The colour is masked before comparing, so values differing only in the top byte share one
  // brush.
  color &= 0xFFFFFF;
  if (brush_ == color && brushHandle_ != 0) {
    if (brushSelected_ != TSelected::Own) Add(TRecordWriter(TRecordType::SelectObject).U32(brushHandle_).Take());
    brushSelected_ = TSelected::Own;
    return;
  }
  uint32_t old = brushHandle_;
  brushHandle_ = NewHandle();
  Add(TRecordWriter(TRecordType::CreateBrushIndirect).U32(brushHandle_).U32(0).U32(color).U32(0).Take());
  Add(TRecordWriter(TRecordType::SelectObject).U32(brushHandle_).Take());
  FreeHandle(old);
  brush_ = color;
  brushSelected_ = TSelected::Own;
}

void TMetafileCanvas::SetNullBrush() {
  if (brushSelected_ == TSelected::Null) return;
  Add(TRecordWriter(TRecordType::SelectObject).U32(emf::kNullBrush).Take());
  brushSelected_ = TSelected::Null;
}

void TMetafileCanvas::SetFillMode(TMetafileFillMode mode) {
  // The cache is empty at first and after RestoreDC, so the first call after either writes a
  // record.
  if (fillMode_ == mode) return;
  fillMode_ = mode;
  const uint32_t value = mode == TMetafileFillMode::Winding ? emf::kFillWinding : emf::kFillAlternate;
  Add(TRecordWriter(TRecordType::SetPolyFillMode).U32(value).Take());
}

void TMetafileCanvas::PutStretchDIBits(double left, double top, double width, double height, const TBitmap& bitmap,
                                       emf::TRasterOperation operation) {
  // An empty bitmap writes no record.
  if (bitmap.Empty()) return;
  const double right = left + width, bottom = top + height;
  // Inclusive device bounds around the rectangle whatever the sign of its extents: left 10.5 and
  // width -4 give 6..10. The destination keeps the signed extents in logical units, which mirrors
  // the picture.
  const std::array<int32_t, 4> bounds = {
      Saturated(std::floor(std::min(left, right))), Saturated(std::floor(std::min(top, bottom))),
      Saturated(std::ceil(std::max(left, right)) - 1), Saturated(std::ceil(std::max(top, bottom)) - 1)};
  Add(emf::StretchDIBitsRecord(bounds, Logical(left), Logical(top), Logical(width), Logical(height), bitmap, operation));
}

void TMetafileCanvas::StretchDraw(double left, double top, double width, double height, const TBitmap& bitmap) {
  PutStretchDIBits(left, top, width, height, bitmap, emf::TRasterOperation::SourceCopy);
}

void TMetafileCanvas::StretchDrawMasked(double left, double top, double width, double height, const TBitmap& mask,
                                        const TBitmap& picture) {
  // Both bitmaps are checked first so that the AND pass is never written without the OR pass after
  // it.
  if (mask.Empty() || picture.Empty()) return;
  PutStretchDIBits(left, top, width, height, mask, emf::TRasterOperation::SourceAnd);
  PutStretchDIBits(left, top, width, height, picture, emf::TRasterOperation::SourcePaint);
}

int TMetafileCanvas::FrameWidth() const { return metafile_.Width(); }
int TMetafileCanvas::FrameHeight() const { return metafile_.Height(); }

}  // namespace orv
