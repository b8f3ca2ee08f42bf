/*
 * Turns EMF records into a placeable Windows metafile of 16-bit records.
 * SavePlaceableWindowsMetafile reads the records, picks a window extent and a power-of-two divisor
 * that fits it in 16 bits, then feeds each record in order to one TConverter. The converter
 * appends Windows records to its byte buffer and carries state between records: an object table of
 * slots, the EMF handle each slot stands for, the selected pen and brush, saved selections, and
 * the path figures being built. The header is written last, because its total size, largest record
 * and object count are only known once every record is converted.
 */
#include "WindowsMetafile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>

#include "ByteOrder.h"
#include "EmfRecords.h"
#include "Graphic.h"
#include "Limits.h"

namespace orv {
namespace {

using emf::TRecord;
using emf::TRecordType;

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint16_t kMetaSetBkMode = 0x0102;
constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetPolyFillMode = 0x0106;
constexpr uint16_t kMetaSaveDC = 0x001E;
constexpr uint16_t kMetaRestoreDC = 0x0127;
constexpr uint16_t kMetaSelectObject = 0x012D;
constexpr uint16_t kMetaDeleteObject = 0x01F0;
constexpr uint16_t kMetaSetWindowOrg = 0x020B;
constexpr uint16_t kMetaSetWindowExt = 0x020C;
constexpr uint16_t kMetaCreatePenIndirect = 0x02FA;
constexpr uint16_t kMetaCreateBrushIndirect = 0x02FC;
constexpr uint16_t kMetaPolyline = 0x0325;
constexpr uint16_t kMetaPolyPolygon = 0x0538;
constexpr uint16_t kMetaIntersectClipRect = 0x0416;
constexpr uint16_t kMetaStretchDIB = 0x0F43;
constexpr uint16_t kMetaEof = 0x0000;
// Size in 16-bit words of the metafile header written after the placeable one; it is counted in
// the file's total words.
constexpr uint32_t kMetaHeaderWords = 9;
// 2 words of size, 1 of function, 2 of raster operation, 1 of colour usage and 4 each of source
// and destination coordinates: 14.
constexpr uint32_t kStretchDIBWords = 14;  // the record before its bitmap
constexpr uint16_t kPenSolid = 0, kPenNull = 5;
constexpr uint16_t kBrushNull = 1;
// Each cubic segment becomes this many line points.
constexpr int kBezierSteps = 8;
// The Windows records count points in 16 bits; longer figures are cut at this many points.
constexpr size_t kMaxPolygonPoints = 0xFFFF;

[[noreturn]] void TooLarge() { throw EInvalidGraphic("Metafile too large for a Windows metafile"); }

// Out-of-range values throw rather than clamp; values in range keep their two's complement bits,
// so -1 is written as 0xFFFF.
uint16_t Coordinate(int64_t value) {
  if (value < INT16_MIN || value > INT16_MAX) TooLarge();
  return static_cast<uint16_t>(value);
}

struct TPoint {
  double X = 0, Y = 0;
};

struct TFigure {
  std::vector<TPoint> Points;
  bool Closed = false;
};

// The "on" pieces of a polyline under a dash pattern (on, off, … lengths,
// repeated from the polyline's start); the whole polyline when the pattern
// has no length. A stroke's dashes share the path's point budget: tiny
// dashes along a long path raise EInvalidGraphic.
std::vector<std::vector<TPoint>> DashPieces(const std::vector<TPoint>& points, const std::vector<double>& pattern,
                                            size_t& budget) {
  // The early return also covers an empty pattern, so pattern[0] below is only read when the
  // pattern has entries. Example, pattern {3, 2} along (0,0)→(10,0): splits at 3, 5 and 8 give the
  // pieces (0,0)-(3,0) and (5,0)-(8,0), with 2 units of gap left over.
  double period = 0;
  for (double length : pattern) period += length;
  if (!(period > 0)) return {points};
  std::vector<std::vector<TPoint>> pieces;
  size_t entry = 0;
  double left = pattern[0];  // of the current entry
  bool on = true;
  // The pattern starts "on", so the first piece opens at the first point.
  if (!points.empty()) pieces.push_back({points.front()});
  for (size_t i = 1; i < points.size(); ++i) {
    TPoint from = points[i - 1];
    const TPoint to = points[i];
    double segment = std::hypot(to.X - from.X, to.Y - from.Y);
    while (segment > left) {
      const double t = left / segment;
      from = {from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t};
      segment -= left;
      // Each split uses one point of the budget, and the budget is shared by every figure of one
      // stroke; it throws once the budget is spent.
      if (budget-- == 0) throw EInvalidGraphic("Invalid metafile record");
      if (on) pieces.back().push_back(from);
      else pieces.push_back({from});
      on = !on;
      entry = (entry + 1) % pattern.size();
      left = pattern[entry];
    }
    // What remains of the current entry carries into the next segment, so dashes continue around
    // corners.
    left -= segment;
    if (on) pieces.back().push_back(to);
  }
  return pieces;
}

// Turns the records into Windows metafile records, keeping which objects
// each handle stands for and the path being built.
class TConverter {
 public:
  // divisor_ is the number of logical units per Windows metafile unit.
  explicit TConverter(int divisor) : divisor_(divisor) {}

  void Convert(const TRecord& record);
  void Put(uint16_t function, std::initializer_list<uint16_t> params);
  void PutStretchDIB(const TRecord& record);
  std::vector<uint8_t>& Records() { return out_; }
  uint32_t MaxWords() const { return maxWords_; }
  int ObjectCount() const { return static_cast<int>(slots_.size()); }

 private:
  enum class TKind : uint8_t { Pen, Brush };
  struct TObject {
    int Slot;
    TKind Kind;
  };

  // Divides by the divisor, rounds to nearest, then range-checks.
  uint16_t Scaled(double logical) const { return Coordinate(std::llround(logical / divisor_)); }
  void Add(std::vector<uint8_t>&& record);
  int NewSlot();
  void CreatePen(const TRecord& record);
  void CreateBrush(const TRecord& record);
  void Select(uint32_t handle);
  void Delete(uint32_t handle);
  void Restore();
  void PathPoint(double x, double y);
  void Bezier(const TRecord& record);
  void FillFigures();
  void StrokeFigures();
  void FillOnly();
  void StrokeOnly();
  const std::vector<double>& PenDashes() const;
  void PutPolyline(std::span<const TPoint> points);
  void ClipToFigures();
  void MakeNullObjects();
  void SelectSlot(int slot) { Put(kMetaSelectObject, {static_cast<uint16_t>(slot)}); }

  int divisor_;
  std::vector<uint8_t> out_;
  // The largest record written so far, in words, for the header's maximum-record field; it only
  // grows.
  uint32_t maxWords_ = 5;
  // The object table: index is the slot number records refer to, true meaning occupied.
  std::vector<bool> slots_;
  // EMF handle to the slot and kind created for it.
  std::map<uint32_t, TObject> objects_;
  // Shared null pen and brush slots, -1 until MakeNullObjects first runs.
  int nullPen_ = -1, nullBrush_ = -1;
  // Points added since the last BeginPath or AbortPath, checked against the limit.
  size_t pathPoints_ = 0;
  int pen_ = -1, brush_ = -1;  // selected slots; -1 the defaults
  std::map<int, std::vector<double>> penDashes_;  // slot → on, off, … in logical units
  // Pen and brush slots pushed by SaveDC and popped by Restore.
  std::vector<std::pair<int, int>> saved_;
  std::vector<TFigure> figures_;
  TPoint current_;
};

void TConverter::Add(std::vector<uint8_t>&& record) {
  // Throws once the whole output would pass the byte limit.
  if (record.size() / 2 > UINT32_MAX || out_.size() + record.size() > limits::kMaxMetafileBytes) TooLarge();
  maxWords_ = std::max(maxWords_, static_cast<uint32_t>(record.size() / 2));
  out_.insert(out_.end(), record.begin(), record.end());
}

void TConverter::Put(uint16_t function, std::initializer_list<uint16_t> params) {
  std::vector<uint8_t> record;
  // Size in words: 2 for the size, 1 for the function, then one per parameter; a SelectObject with
  // one parameter is 4 words.
  PutLE32(record, 3 + static_cast<uint32_t>(params.size()));
  PutLE16(record, function);
  for (uint16_t value : params) PutLE16(record, value);
  Add(std::move(record));
}

int TConverter::NewSlot() {
  // The lowest free slot is reused, so slot numbers stay in step with playback, which fills the
  // lowest free table entry.
  const auto free = std::find(slots_.begin(), slots_.end(), false);
  const int slot = static_cast<int>(free - slots_.begin());
  if (free == slots_.end()) slots_.push_back(true);
  else *free = true;
  // Slot numbers and the header's object count are 16-bit.
  if (slots_.size() > 0xFFFF) TooLarge();
  return slot;
}

// A pen and a brush that draw nothing, made when a path is first painted.
void TConverter::MakeNullObjects() {
  // Made once and never deleted, so later paints reuse the same two slots.
  if (nullPen_ >= 0) return;
  nullPen_ = NewSlot();
  Put(kMetaCreatePenIndirect, {kPenNull, 0, 0, 0, 0});
  nullBrush_ = NewSlot();
  Put(kMetaCreateBrushIndirect, {kBrushNull, 0, 0, 0});
}

// A pen of the user's own dashes becomes a solid pen: the Windows metafile
// has no such style, and its stock dashes are drawn solid on pens wider
// than a pixel. The dashes themselves are written when the pen strokes.
void TConverter::CreatePen(const TRecord& record) {
  const uint32_t style = record.U32(28), color = record.U32(40);
  // The low four bits select the style; bits 8 to 15 are kept as they are below.
  uint16_t kind = static_cast<uint16_t>(style & 0xF);
  std::vector<double> dashes;
  if (kind == emf::kPenUserStyle) {
    kind = kPenSolid;
    const uint32_t count = record.U32(48);
    // The dash count must fit the bytes after offset 52, so every read stays inside the record.
    if (count > (record.Data.size() - 52) / 4) throw EInvalidGraphic("Invalid metafile record");
    for (uint32_t i = 0; i < count; ++i) dashes.push_back(record.U32(52 + 4 * i));
  }
  const uint16_t ends = static_cast<uint16_t>(style & 0xFF00);
  // Re-creating a handle first frees its old slot, which the new object may then take.
  Delete(record.U32(8));
  const int slot = NewSlot();
  const uint16_t width = Scaled(record.U32(32));
  Put(kMetaCreatePenIndirect,
      {static_cast<uint16_t>(kind | ends), width, 0, static_cast<uint16_t>(color), static_cast<uint16_t>(color >> 16)});
  objects_[record.U32(8)] = {slot, TKind::Pen};
  penDashes_[slot] = std::move(dashes);
}

void TConverter::CreateBrush(const TRecord& record) {
  const uint32_t color = record.U32(16);
  Delete(record.U32(8));
  const int slot = NewSlot();
  Put(kMetaCreateBrushIndirect, {static_cast<uint16_t>(record.U32(12)), static_cast<uint16_t>(color),
                                 static_cast<uint16_t>(color >> 16), static_cast<uint16_t>(record.U32(20))});
  objects_[record.U32(8)] = {slot, TKind::Brush};
}

void TConverter::Select(uint32_t handle) {
  if (handle == emf::kNullPen || handle == emf::kNullBrush) {
    MakeNullObjects();
    // The selection is recorded so that FillOnly and StrokeOnly can reselect it after painting.
    const int slot = handle == emf::kNullPen ? (pen_ = nullPen_) : (brush_ = nullBrush_);
    SelectSlot(slot);
    return;
  }
  const auto found = objects_.find(handle);
  // Handles never created here, such as other stock objects, are ignored and write nothing.
  if (found == objects_.end()) return;
  (found->second.Kind == TKind::Pen ? pen_ : brush_) = found->second.Slot;
  SelectSlot(found->second.Slot);
}

void TConverter::Delete(uint32_t handle) {
  const auto found = objects_.find(handle);
  if (found == objects_.end()) return;
  Put(kMetaDeleteObject, {static_cast<uint16_t>(found->second.Slot)});
  // The slot becomes free for NewSlot, and its dash list is dropped.
  slots_[found->second.Slot] = false;
  penDashes_.erase(found->second.Slot);
  objects_.erase(found);
}

void TConverter::Restore() {
  // -1 restores the most recent save; with nothing saved, the record is still written but the
  // tracked selection stays as it is.
  Put(kMetaRestoreDC, {static_cast<uint16_t>(-1)});
  if (saved_.empty()) return;
  std::tie(pen_, brush_) = saved_.back();
  saved_.pop_back();
}

void TConverter::PathPoint(double x, double y) {
  if (++pathPoints_ > limits::kMaxMetafilePathPoints) throw EInvalidGraphic("Invalid metafile record");
  // A LineTo with no open figure starts one at the current position.
  if (figures_.empty()) figures_.push_back({{current_}, false});
  figures_.back().Points.push_back({x, y});
  current_ = {x, y};
}

void TConverter::Bezier(const TRecord& record) {
  const uint32_t count = record.U32(24);
  // Points are 8 bytes each from offset 28 and must lie inside the record.
  if (count > (record.Data.size() - 28) / 8) throw EInvalidGraphic("Invalid metafile record");
  // Points are taken three at a time; one or two left over are ignored. Each curve starts at
  // current_, which PathPoint advances, so curves chain. At t = 0.5 the weights are 1/8, 3/8, 3/8
  // and 1/8.
  for (uint32_t i = 0; i + 2 < count; i += 3) {
    const TPoint p0 = current_;
    TPoint c[3];
    for (int k = 0; k < 3; ++k) c[k] = {double(record.I32(28 + 8 * (i + k))), double(record.I32(32 + 8 * (i + k)))};
    for (int step = 1; step <= kBezierSteps; ++step) {
      const double t = static_cast<double>(step) / kBezierSteps, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
      PathPoint(a * p0.X + b * c[0].X + d * c[1].X + e * c[2].X, a * p0.Y + b * c[0].Y + d * c[1].Y + e * c[2].Y);
    }
  }
}

void TConverter::FillFigures() {
  std::vector<uint8_t> record;
  std::vector<const TFigure*> polygons;
  for (const TFigure& figure : figures_)
    if (figure.Points.size() >= 3) polygons.push_back(&figure);
  // Figures with fewer than 3 points are skipped, and nothing is written when none remain or there
  // are too many to count in 16 bits.
  if (polygons.empty() || polygons.size() > 0xFFFF) return;
  // A placeholder size, filled in once the record's length is known.
  PutLE32(record, 0);
  PutLE16(record, kMetaPolyPolygon);
  PutLE16(record, static_cast<uint32_t>(polygons.size()));
  for (const TFigure* figure : polygons)
    PutLE16(record, static_cast<uint32_t>(std::min(figure->Points.size(), kMaxPolygonPoints)));
  for (const TFigure* figure : polygons)
    for (size_t i = 0; i < std::min(figure->Points.size(), kMaxPolygonPoints); ++i) {
      PutLE16(record, Scaled(figure->Points[i].X));
      PutLE16(record, Scaled(figure->Points[i].Y));
    }
  SetLE32(record, 0, static_cast<uint32_t>(record.size() / 2));
  Add(std::move(record));
}

void TConverter::PutPolyline(std::span<const TPoint> points) {
  // Fewer than two points draw nothing.
  if (points.size() < 2) return;
  points = points.first(std::min(points.size(), kMaxPolygonPoints));
  std::vector<uint8_t> record;
  // 4 words of size, function and count, plus 2 per point: 3 points give 10 words.
  PutLE32(record, 4 + 2 * static_cast<uint32_t>(points.size()));
  PutLE16(record, kMetaPolyline);
  PutLE16(record, static_cast<uint32_t>(points.size()));
  for (const TPoint& p : points) {
    PutLE16(record, Scaled(p.X));
    PutLE16(record, Scaled(p.Y));
  }
  Add(std::move(record));
}

const std::vector<double>& TConverter::PenDashes() const {
  // Any pen without a dash list, including the default (-1) and the null pen, reads as solid.
  static const std::vector<double> kSolid;
  const auto found = penDashes_.find(pen_);
  return found == penDashes_.end() ? kSolid : found->second;
}

void TConverter::StrokeFigures() {
  const std::vector<double>& dashes = PenDashes();
  size_t budget = limits::kMaxMetafilePathPoints;
  for (const TFigure& figure : figures_) {
    std::vector<TPoint> points = figure.Points;
    // Closed figures repeat their first point, so the outline returns to its start.
    if (figure.Closed && !points.empty()) points.push_back(points.front());
    if (dashes.empty()) PutPolyline(points);
    else
      for (const std::vector<TPoint>& dash : DashPieces(points, dashes, budget)) PutPolyline(dash);
  }
}

void TConverter::FillOnly() {
  MakeNullObjects();
  // The null pen keeps the polygon's outline from drawing; the tracked pen is reselected only if
  // one was selected.
  SelectSlot(nullPen_);
  FillFigures();
  if (pen_ >= 0) SelectSlot(pen_);
}

void TConverter::StrokeOnly() {
  MakeNullObjects();
  // The null brush keeps anything from filling during the stroke; the tracked brush is reselected
  // only if one was selected.
  SelectSlot(nullBrush_);
  StrokeFigures();
  if (brush_ >= 0) SelectSlot(brush_);
}

void TConverter::ClipToFigures() {
  // The clip is the bounding box of every figure point, written as bottom, right, top, left.
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const TFigure& figure : figures_)
    for (const TPoint& p : figure.Points) {
      left = std::min(left, p.X), right = std::max(right, p.X);
      top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
    }
  if (left > right) left = right = top = bottom = 0;  // an empty clip
  Put(kMetaIntersectClipRect, {Scaled(bottom), Scaled(right), Scaled(top), Scaled(left)});
}

void TConverter::Convert(const TRecord& record) {
  // Keeps the low 16 bits of a 32-bit field.
  const auto u16 = [&](size_t at) { return static_cast<uint16_t>(record.U32(at)); };
  switch (static_cast<TRecordType>(record.Type)) {
    case TRecordType::SetMapMode: Put(kMetaSetMapMode, {u16(8)}); break;
    case TRecordType::SetBkMode: Put(kMetaSetBkMode, {u16(8)}); break;
    case TRecordType::SetPolyFillMode: Put(kMetaSetPolyFillMode, {u16(8)}); break;
    case TRecordType::SaveDC:
      Put(kMetaSaveDC, {});
      saved_.emplace_back(pen_, brush_);
      break;
    case TRecordType::RestoreDC: Restore(); break;
    case TRecordType::ExtCreatePen: CreatePen(record); break;
    case TRecordType::CreateBrushIndirect: CreateBrush(record); break;
    case TRecordType::SelectObject: Select(record.U32(8)); break;
    case TRecordType::DeleteObject: Delete(record.U32(8)); break;
    case TRecordType::BeginPath:
    case TRecordType::AbortPath:
      figures_.clear();
      // Both discard the figures and reset the point budget.
      pathPoints_ = 0;
      break;
    case TRecordType::MoveToEx:
      current_ = {double(record.I32(8)), double(record.I32(12))};
      // Each MoveToEx opens a new figure, even when the last one is empty.
      figures_.push_back({{current_}, false});
      break;
    case TRecordType::LineTo: PathPoint(record.I32(8), record.I32(12)); break;
    case TRecordType::PolyBezierTo: Bezier(record); break;
    case TRecordType::CloseFigure:
      if (!figures_.empty()) {
        figures_.back().Closed = true;
        // The current position returns to the figure's start, and a new figure begins there.
        current_ = figures_.back().Points.front();
        figures_.push_back({{current_}, false});
      }
      break;
    // Figures are not cleared after painting; they stay until the next BeginPath or AbortPath.
    case TRecordType::FillPath: FillOnly(); break;
    case TRecordType::StrokePath: StrokeOnly(); break;
    case TRecordType::StrokeAndFillPath:
      // A polygon's outline is drawn by a solid pen only.
      if (PenDashes().empty()) {
        // With a solid pen, the single PolyPolygon record both fills with the selected brush and
        // outlines with the selected pen.
        FillFigures();
      } else {
        FillOnly();
        StrokeOnly();
      }
      break;
    case TRecordType::SelectClipPath: ClipToFigures(); break;
    case TRecordType::StretchDIBits: PutStretchDIB(record); break;
    // Other record types write nothing.
    default: break;
  }
}

// One META_STRETCHDIB of an EMR_STRETCHDIBITS record: the same bitmap over
// the same rectangle.
void TConverter::PutStretchDIB(const TRecord& record) {
  const emf::TRecordDib parts = emf::StretchDibParts(record);
  // Rounded up to whole words: 40 bytes of info and 5 of bits give 46 bytes, so the record is 14 +
  // 23 = 37 words.
  const uint64_t dibBytes = (uint64_t{parts.Info.size()} + parts.Bits.size() + 1) / 2 * 2;
  const uint64_t words = kStretchDIBWords + dibBytes / 2;
  if (words > UINT32_MAX) TooLarge();
  std::vector<uint8_t> out;
  PutLE32(out, static_cast<uint32_t>(words));
  PutLE16(out, kMetaStretchDIB);
  PutLE32(out, record.U32(68));  // raster operation
  PutLE16(out, Coordinate(record.I32(64)));  // colour usage
  // Source height, width, y, x in pixels; destination height, width, y, x.
  for (size_t at : {44, 40, 36, 32}) PutLE16(out, Coordinate(record.I32(at)));
  for (size_t at : {76, 72, 28, 24}) PutLE16(out, Scaled(record.I32(at)));
  out.insert(out.end(), parts.Info.begin(), parts.Info.end());
  out.insert(out.end(), parts.Bits.begin(), parts.Bits.end());
  if ((parts.Info.size() + parts.Bits.size()) % 2 != 0) out.push_back(0);
  Add(std::move(out));
}

// The logical extent of the records: their window extent, or the frame.
std::pair<int64_t, int64_t> WindowExtent(const TWindowsMetafileFrame& frame, const std::vector<TRecord>& records) {
  // The first SetWindowExtEx with both extents positive wins; otherwise the frame's size is used.
  for (const TRecord& record : records)
    if (record.Type == static_cast<uint32_t>(TRecordType::SetWindowExtEx) && record.I32(8) > 0 && record.I32(12) > 0)
      return {record.I32(8), record.I32(12)};
  return {frame.Width, frame.Height};
}

}  // namespace

std::vector<uint8_t> SavePlaceableWindowsMetafile(const TWindowsMetafileFrame& frame,
                                                  std::span<const uint8_t> emfRecords) {
  const std::vector<TRecord> records = emf::ReadRecords(emfRecords, 0, emf::TEnd::DataEnd);
  auto [extentX, extentY] = WindowExtent(frame, records);
  // Logical units halved until the extent fits 16 bits.
  int divisor = 1;
  while (extentX / divisor > INT16_MAX || extentY / divisor > INT16_MAX) divisor *= 2;
  // Logical units per pixel after division; it sets the placeable header's units per inch.
  const double unitsPerPixel = frame.Width > 0 ? static_cast<double>(extentX) / divisor / frame.Width : 1.0;
  TConverter converter(divisor);
  converter.Put(kMetaSetWindowOrg, {0, 0});
  // The window extent is written y first, then x.
  converter.Put(kMetaSetWindowExt, {Coordinate(extentY / divisor), Coordinate(extentX / divisor)});
  // Records convert in order, because state carries from one record to the next.
  for (const TRecord& record : records) converter.Convert(record);
  converter.Put(kMetaEof, {});
  const std::vector<uint8_t>& body = converter.Records();
  std::vector<uint8_t> out;
  PutLE32(out, kPlaceableKey);
  PutLE16(out, 0);  // no handle
  for (int64_t value : {int64_t{0}, int64_t{0}, extentX / divisor, extentY / divisor}) PutLE16(out, Coordinate(value));
  // Pixels per inch times units per pixel, clamped to 1..0xFFFF: 96 ppi with 2 units a pixel gives
  // 192.
  const long inch = std::lround(frame.PixelsPerInch * unitsPerPixel);
  PutLE16(out, static_cast<uint32_t>(std::clamp(inch, 1L, 0xFFFFL)));
  PutLE32(out, 0);
  uint16_t checksum = 0;
  // The checksum is the XOR of the header's first ten 16-bit words, everything written before it.
  for (size_t at = 0; at < 20; at += 2) checksum ^= GetLE16(out, at);
  PutLE16(out, checksum);
  PutLE16(out, 1);  // in memory
  PutLE16(out, kMetaHeaderWords);
  PutLE16(out, 0x0300);
  const uint64_t totalWords = kMetaHeaderWords + body.size() / 2;
  if (totalWords > UINT32_MAX) TooLarge();
  PutLE32(out, static_cast<uint32_t>(totalWords));
  // The slot table never shrinks, so freed slots are counted too.
  PutLE16(out, static_cast<uint32_t>(converter.ObjectCount()));
  PutLE32(out, converter.MaxWords());
  PutLE16(out, 0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace orv
