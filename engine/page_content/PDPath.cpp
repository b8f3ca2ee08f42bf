/*
 * Builds the current path of a graphics state. MoveTo only records a pending start point in
 * TovPDPath. The first LineTo, CurveTo or Close after it turns that point into a TovPDSubPath, so
 * repeated MoveTo calls leave no empty sub-paths. Each sub-path keeps parallel x, y and curve-flag
 * vectors. A curve stores two control points flagged true, then an end point flagged false.
 */
#include "PDPath.h"

#include <algorithm>
#include <string>

#include "Exception.h"

namespace orv {

TovPDSubPath::TovPDSubPath(double x, double y) { Append(x, y, false); }

void TovPDSubPath::Append(double x, double y, bool curve) {
  x_.push_back(x);
  y_.push_back(y);
  curve_.push_back(curve);
}

// segmentCount_ starts at 1, so the first segment adds nothing and each later one adds 1: a start
// point, then a line, then a curve gives 2.
void TovPDSubPath::CountSegment() {
  if (hasSegment_) ++segmentCount_;
  hasSegment_ = true;
}

void TovPDSubPath::LineTo(double x, double y) {
  Append(x, y, false);
  CountSegment();
}

void TovPDSubPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Append(x1, y1, true);
  Append(x2, y2, true);
  Append(x3, y3, false);
  CountSegment();
}

void TovPDSubPath::Close() {
  // A sub-path holding only its start point, or one already drawn back to its start, gets no extra
  // line, but it is still marked closed.
  if (x_.back() != x_.front() || y_.back() != y_.front()) LineTo(x_.front(), y_.front());
  closed_ = true;
}

double TovPDSubPath::GetX(int32_t index) const {
  // clamp keeps any index, negative ones included, on a stored point; the constructor guarantees
  // at least the start point.
  return x_[static_cast<size_t>(std::clamp(index, 0, GetPointCount() - 1))];
}

double TovPDSubPath::GetY(int32_t index) const {
  return y_[static_cast<size_t>(std::clamp(index, 0, GetPointCount() - 1))];
}

bool TovPDSubPath::IsCurvePoint(int32_t index) const {
  return index >= 0 && index < GetPointCount() && curve_[static_cast<size_t>(index)];
}

TovPDPath::TovPDPath(const TovPDPath& other)
    : TovObject(), pending_(other.pending_), pendingX_(other.pendingX_), pendingY_(other.pendingY_) {
  // Sub-paths are copied deeply, so segments added to a clone never reach the original.
  for (const auto& subPath : other.subPaths_) subPaths_.push_back(std::make_unique<TovPDSubPath>(*subPath));
}

void TovPDPath::MoveTo(double x, double y) {
  pending_ = true;
  pendingX_ = x;
  pendingY_ = y;
}

TovPDSubPath* TovPDPath::Current() {
  if (pending_) {
    subPaths_.push_back(std::make_unique<TovPDSubPath>(pendingX_, pendingY_));
    pending_ = false;
  }
  // With nothing pending, the last sub-path is returned, so segments after a Close go on extending
  // the closed sub-path until the next MoveTo.
  return subPaths_.empty() ? nullptr : subPaths_.back().get();
}

// With no current point the segment is dropped and the content goes on, as
// other readers do with this damage (ISO 32000-1, 8.5.2.1 calls it an error).
void TovPDPath::LineTo(double x, double y) {
  if (TovPDSubPath* subPath = Current()) subPath->LineTo(x, y);
}

void TovPDPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (TovPDSubPath* subPath = Current()) subPath->CurveTo(x1, y1, x2, y2, x3, y3);
}

void TovPDPath::Close() {
  if (TovPDSubPath* subPath = Current()) subPath->Close();
}

const TovPDSubPath* TovPDPath::GetSubPath(int32_t index) const {
  if (index < 0 || index >= GetSubPathCount()) return nullptr;
  return subPaths_[static_cast<size_t>(index)].get();
}

double TovPDPath::GetLastX() const {
  // An empty path throws here even when a MoveTo is pending; the pending point is never reported.
  if (subPaths_.empty()) throw EListError("List index out of bounds (-1)");
  return subPaths_.back()->GetLastX();
}

double TovPDPath::GetLastY() const {
  if (subPaths_.empty()) throw EListError("List index out of bounds (-1)");
  return subPaths_.back()->GetLastY();
}

}  // namespace orv
