/*
 * Tracks, point by point, whether each subpath stays on one straight line. Each TSubpath keeps its
 * first point, the line's direction and how far its points reach along it. When a subpath ends,
 * StartSubpath either sets the path-wide area flag or stores the subpath's segment in done_.
 */
#include "PdxPathArea.h"

#include <algorithm>
#include <cmath>

namespace orv::pdx {

namespace {

// Far less than a pixel: rounding in a turned matrix moves a point on the
// line no further.
constexpr double kOffLine = 1e-6;

}  // namespace

void TPdxPathArea::Reset() {
  current_ = {};
  done_.clear();
  hasArea_ = false;
  reopenAt_.reset();
}

void TPdxPathArea::StartSubpath() {
  if (current_.HasArea()) hasArea_ = true;
  else if (const auto line = current_.Line()) done_.push_back(*line);
  current_ = {};
  reopenAt_.reset();
}

void TPdxPathArea::CloseSubpath() { reopenAt_ = current_.First(); }

void TPdxPathArea::Add(double x, double y) {
  // reopenAt_ is copied first, since StartSubpath clears it.
  if (const std::optional<TPoint> start = reopenAt_) {
    StartSubpath();
    current_.Add(start->X, start->Y);
  }
  current_.Add(x, y);
}

std::vector<TPdxPathArea::TSegment> TPdxPathArea::LinesWithoutArea() const {
  std::vector<TSegment> lines = done_;
  if (const auto line = current_.HasArea() ? std::nullopt : current_.Line()) lines.push_back(*line);
  return lines;
}

void TPdxPathArea::TSubpath::Add(double x, double y) {
  if (hasArea_) return;
  if (!first_) {
    first_ = TPoint{x, y};
    return;
  }
  const double dx = x - first_->X, dy = y - first_->Y;
  if (!unit_) {
    const double length = std::hypot(dx, dy);
    // A second point within kOffLine of the first fixes no direction and is dropped.
    if (length <= kOffLine) return;
    unit_ = TPoint{dx / length, dy / length};
    most_ = length;
    return;
  }
  // The point's distance from the line, and how far along it lies.
  hasArea_ = !(std::fabs(unit_->X * dy - unit_->Y * dx) <= kOffLine);
  const double along = unit_->X * dx + unit_->Y * dy;
  // For points (0,0), (2,0), (-1,0): direction (1,0), most 2, least -1, so Line gives (-1,0) to
  // (2,0).
  least_ = std::min(least_, along);
  most_ = std::max(most_, along);
}

std::optional<TPdxPathArea::TSegment> TPdxPathArea::TSubpath::Line() const {
  if (!unit_) return std::nullopt;
  return TSegment{first_->X + unit_->X * least_, first_->Y + unit_->Y * least_, first_->X + unit_->X * most_,
                  first_->Y + unit_->Y * most_};
}

}  // namespace orv::pdx
