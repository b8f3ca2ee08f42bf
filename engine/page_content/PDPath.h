#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ovObject.h"

namespace orv {

// One sub-path: its start point, then one point per line segment and three
// (control, control, end) per cubic Bézier segment, in user space as the
// operands gave them.
class TovPDSubPath : public TovObject {
 public:
  TovPDSubPath(double x, double y);

  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // Adds the closing line unless the ends already coincide.
  void Close();

  // Segments in the sub-path; 1 also for a sub-path of its start point only.
  int32_t GetSegmentCount() const { return segmentCount_; }
  bool IsClosed() const { return closed_; }
  int32_t GetPointCount() const { return static_cast<int32_t>(x_.size()); }
  // Coordinates of a point; an index past the end gives the last point.
  double GetX(int32_t index) const;
  double GetY(int32_t index) const;
  bool IsCurvePoint(int32_t index) const;
  double GetLastX() const { return x_.back(); }
  double GetLastY() const { return y_.back(); }

 private:
  void Append(double x, double y, bool curve);
  void CountSegment();

  std::vector<double> x_;
  std::vector<double> y_;
  bool closed_ = false;
  std::vector<bool> curve_;
  int32_t segmentCount_ = 1;
  bool hasSegment_ = false;
};

// The current path of a graphics state.
class TovPDPath : public TovObject {
 public:
  TovPDPath() = default;
  TovPDPath(const TovPDPath& other);
  TovPDPath& operator=(const TovPDPath&) = delete;
  std::unique_ptr<TovPDPath> Clone() const { return std::make_unique<TovPDPath>(*this); }

  // Remembers a start point; the sub-path begins with the next segment.
  void MoveTo(double x, double y);
  // The three below do nothing with neither a sub-path nor a start point.
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void Close();

  bool HasPath() const { return pending_ || !subPaths_.empty(); }
  bool HasSubPaths() const { return !subPaths_.empty(); }
  int32_t GetSubPathCount() const { return static_cast<int32_t>(subPaths_.size()); }
  // nullptr at or past the count.
  const TovPDSubPath* GetSubPath(int32_t index) const;
  double GetLastX() const;
  double GetLastY() const;

 private:
  // The sub-path segments are added to; nullptr when there is no current point.
  TovPDSubPath* Current();

  bool pending_ = false;
  double pendingX_ = 0;
  double pendingY_ = 0;
  std::vector<std::unique_ptr<TovPDSubPath>> subPaths_;
};

}  // namespace orv
