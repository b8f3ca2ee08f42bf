#include "PdxShadingArea.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "Exception.h"
#include "Limits.h"

namespace orv::pdx {

namespace {

constexpr int32_t kFunctionShading = 1;
constexpr int32_t kAxialShading = 2;
constexpr int32_t kRadialShading = 3;
constexpr int32_t kFreeFormMesh = 4;
constexpr int32_t kLatticeMesh = 5;
constexpr int32_t kCoonsMesh = 6;
// Values of t spread over an axial or radial shading's domain, and of each
// input of a function shading's.
constexpr int kParametricSamples = 17;
constexpr int kFunctionSamplesPerSide = 5;
// Points on each end circle of a radial shading's hull.
constexpr int kCirclePoints = 48;

TPdxDoubleArray NumbersOf(TPDFObject* value, TPdxDoubleArray fallback) {
  auto* array = PdxCast<TPDFArray>(value);
  const auto numbers = array ? array->ResolvedNumbers() : std::nullopt;
  return numbers ? *numbers : fallback;
}

TPdxDoubleArray Entry(TPDFDictionary& entries, const TPDFLookupObject& lookup, std::string_view key,
                      TPdxDoubleArray fallback) {
  return NumbersOf(ResolveThrough(lookup, entries.GetValue(key)), std::move(fallback));
}

double Spread(double low, double high, int index, int count) {
  return low + (high - low) * index / (count - 1);
}

TPDFGenericShape Polygon(std::span<const TPointD> points) {
  TPDFGenericShape shape;
  AddPolygon(shape, points);
  return shape;
}

double Cross(const TPointD& o, const TPointD& a, const TPointD& b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Counter-clockwise, by the monotone chain.
std::vector<TPointD> ConvexHull(std::vector<TPointD> points) {
  std::sort(points.begin(), points.end(), [](const TPointD& a, const TPointD& b) {
    return a.X < b.X || (a.X == b.X && a.Y < b.Y);
  });
  if (points.size() < 3) return points;
  std::vector<TPointD> hull(2 * points.size());
  size_t k = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  hull.resize(k - 1);
  return hull;
}

// The corners of a polygon that lies round the circle, so that it holds
// all of it.
void AddCircumscribed(const TPointD& centre, double r, std::vector<TPointD>& points) {
  const double out = r / std::cos(std::numbers::pi / kCirclePoints);
  for (int i = 0; i < kCirclePoints; ++i) {
    const double angle = 2 * std::numbers::pi * i / kCirclePoints;
    points.push_back({centre.X + out * std::cos(angle), centre.Y + out * std::sin(angle)});
  }
}

// Where the outer tangents of circles moving along (ux, uy) and growing by
// sine of their spread a unit of travel touch the circle.
void AddTangentPoints(const TPointD& centre, double r, double ux, double uy, double sine,
                      std::vector<TPointD>& points) {
  const double cosine = std::sqrt(std::max(0.0, 1 - sine * sine));
  for (const double side : {-1.0, 1.0}) {
    const double nx = -sine * ux - side * cosine * uy, ny = -sine * uy + side * cosine * ux;
    points.push_back({centre.X + r * nx, centre.Y + r * ny});
  }
}

// Twice the signed area of a closed polygon: positive counter-clockwise.
double SignedArea(std::span<const TPointD> points) {
  double sum = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const TPointD& a = points[i];
    const TPointD& b = points[(i + 1) % points.size()];
    sum += a.X * b.Y - b.X * a.Y;
  }
  return sum;
}

// Big-endian bit fields of a mesh's data, mapped through its /Decode.
class TMeshReader {
 public:
  TMeshReader(const std::string& data, TPdxDoubleArray decode, int32_t coordinateBits, int32_t componentBits,
              int32_t flagBits)
      : data_(data), decode_(std::move(decode)), coordinateBits_(coordinateBits), componentBits_(componentBits),
        flagBits_(flagBits) {}

  bool Flag(uint32_t& flag) {
    uint64_t value = 0;
    if (!Bits(flagBits_, value)) return false;
    flag = static_cast<uint32_t>(value);
    return true;
  }
  bool Point(TPointD& point) {
    uint64_t x = 0, y = 0;
    if (!Bits(coordinateBits_, x) || !Bits(coordinateBits_, y)) return false;
    point = {Decoded(x, coordinateBits_, 0), Decoded(y, coordinateBits_, 1)};
    return true;
  }
  bool Color(size_t components, TPdxDoubleArray& values) {
    values.clear();
    for (size_t i = 0; i < components; ++i) {
      uint64_t raw = 0;
      if (!Bits(componentBits_, raw)) return false;
      values.push_back(Decoded(raw, componentBits_, 2 + i));
    }
    return true;
  }
  // Each vertex (a patch in patch meshes) starts on a byte.
  void Align() { position_ = (position_ + 7) / 8 * 8; }

 private:
  bool Bits(int32_t count, uint64_t& value) {
    value = 0;
    for (int32_t i = 0; i < count; ++i, ++position_) {
      if (position_ / 8 >= data_.size()) return false;
      value = value << 1 | ((static_cast<uint8_t>(data_[position_ / 8]) >> (7 - position_ % 8)) & 1);
    }
    return true;
  }
  double Decoded(uint64_t raw, int32_t bits, size_t range) const {
    const double low = decode_[2 * range], high = decode_[2 * range + 1];
    return low + static_cast<double>(raw) * (high - low) / (std::ldexp(1.0, bits) - 1);
  }

  const std::string& data_;
  TPdxDoubleArray decode_;
  int32_t coordinateBits_, componentBits_, flagBits_;
  uint64_t position_ = 0;
};

// The pieces of a mesh, each a closed counter-clockwise subpath, so that
// their union fills under the non-zero rule; past the piece bound, the box
// of every later point stands for them.
class TMeshPieces {
 public:
  void AddPiece(std::vector<TPointD> corners) {
    if (Spilled(corners)) return;
    if (SignedArea(corners) < 0) std::reverse(corners.begin(), corners.end());
    AddPolygon(shape_, corners);
  }
  // Twelve points around: four cubic sides.
  void AddPatch(std::array<TPointD, 12> p) {
    if (Spilled(p)) return;
    if (SignedArea(p) < 0) std::reverse(p.begin() + 1, p.end());
    shape_.MoveTo(p[0].X, p[0].Y);
    for (size_t i = 1; i < 12; i += 3) {
      const TPointD& end = p[(i + 2) % 12];
      shape_.CurveTo(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, end.X, end.Y);
    }
    shape_.ClosePath();
  }
  TPDFGenericShape Shape() && {
    if (count_ > limits::kMaxShadingMeshPieces)
      AddPolygon(shape_, std::array{TPointD{left_, low_}, TPointD{right_, low_}, TPointD{right_, high_},
                                    TPointD{left_, high_}});
    return std::move(shape_);
  }
  bool HasRoom() const { return count_ < limits::kMaxShadingMeshPieces; }

 private:
  template <typename Points>
  bool Spilled(const Points& points) {
    if (count_++ < limits::kMaxShadingMeshPieces) return false;
    for (const TPointD& p : points) {
      left_ = std::min(left_, p.X), right_ = std::max(right_, p.X);
      low_ = std::min(low_, p.Y), high_ = std::max(high_, p.Y);
    }
    return true;
  }

  TPDFGenericShape shape_;
  size_t count_ = 0;
  double left_ = HUGE_VAL, low_ = HUGE_VAL, right_ = -HUGE_VAL, high_ = -HUGE_VAL;
};

// A free-form mesh: a vertex of flag 0 starts a triangle, 1 and 2 add one
// to the last triangle's side (b, c) or (a, c).
void ReadFreeForm(TMeshReader& reader, size_t components, TMeshPieces& pieces,
                  std::vector<TPdxDoubleArray>& colors) {
  std::vector<TPointD> triangle;
  uint32_t flag = 0;
  TPointD point;
  TPdxDoubleArray color;
  while (reader.Flag(flag) && reader.Point(point) && reader.Color(components, color)) {
    reader.Align();
    if (pieces.HasRoom()) colors.push_back(color);
    if (triangle.size() == 3 && flag == 1) triangle.erase(triangle.begin());
    else if (triangle.size() == 3 && flag == 2) triangle.erase(triangle.begin() + 1);
    else if (triangle.size() == 3 || flag > 2) triangle.clear();
    triangle.push_back(point);
    if (triangle.size() == 3) pieces.AddPiece(triangle);
  }
}

// A lattice: rows of /VerticesPerRow vertices, each cell between two rows
// a quadrilateral.
void ReadLattice(TMeshReader& reader, size_t components, int32_t perRow, TMeshPieces& pieces,
                 std::vector<TPdxDoubleArray>& colors) {
  if (perRow < 2) return;
  std::vector<TPointD> above, row;
  TPointD point;
  TPdxDoubleArray color;
  while (reader.Point(point) && reader.Color(components, color)) {
    reader.Align();
    if (pieces.HasRoom()) colors.push_back(color);
    row.push_back(point);
    if (row.size() < static_cast<size_t>(perRow)) continue;
    for (size_t i = 0; i + 1 < above.size(); ++i) pieces.AddPiece({above[i], above[i + 1], row[i + 1], row[i]});
    above = std::move(row);
    row.clear();
  }
}

// Coons (6) and tensor-product (7) patches: twelve boundary points in
// order around (a tensor patch's four inner ones follow); a flag of 1, 2 or
// 3 takes the first four, and two colours, from the last patch's sides.
void ReadPatches(TMeshReader& reader, size_t components, bool tensor, TMeshPieces& pieces,
                 std::vector<TPdxDoubleArray>& colors) {
  std::array<TPointD, 12> last{};
  bool haveLast = false;
  uint32_t flag = 0;
  TPdxDoubleArray color;
  while (reader.Flag(flag)) {
    if (flag > 3 || (flag != 0 && !haveLast)) return;
    std::array<TPointD, 12> p{};
    size_t first = 0;
    if (flag != 0) {
      const size_t from = 3 * flag;
      for (size_t i = 0; i < 4; ++i) p[i] = last[(from + i) % 12];
      first = 4;
    }
    for (size_t i = first; i < 12; ++i)
      if (!reader.Point(p[i])) return;
    TPointD inner;
    for (int i = 0; tensor && i < 4; ++i)
      if (!reader.Point(inner)) return;
    for (size_t i = flag == 0 ? 0 : 2; i < 4; ++i) {
      if (!reader.Color(components, color)) return;
      if (pieces.HasRoom()) colors.push_back(color);
    }
    reader.Align();
    pieces.AddPatch(p);
    last = p;
    haveLast = true;
  }
}

// At most the bound's number of samples, spread evenly over those given.
std::vector<TPdxDoubleArray> Thinned(std::vector<TPdxDoubleArray> all) {
  const size_t most = limits::kMaxShadingSamples;
  if (all.size() <= most) return all;
  std::vector<TPdxDoubleArray> kept;
  for (size_t i = 0; i < most; ++i) kept.push_back(std::move(all[i * all.size() / most]));
  return kept;
}

}  // namespace

void AddPolygon(TPDFGenericShape& shape, std::span<const TPointD> points) {
  if (points.empty()) return;
  shape.MoveTo(points[0].X, points[0].Y);
  for (size_t i = 1; i < points.size(); ++i) shape.LineTo(points[i].X, points[i].Y);
  shape.ClosePath();
}

TPdxShadingArea::TPdxShadingArea(TPDFObject* shading, const TPDFLookupObject& lookup) {
  TPDFDictionary* entries = DictionaryOf(shading);
  if (!entries) return;
  type_ = entries->GetInteger("ShadingType", 0);
  const TPdxDoubleArray box = Entry(*entries, lookup, "BBox", {});
  if (box.size() == 4)
    fixed_.push_back(Polygon(std::array{TPointD{box[0], box[1]}, TPointD{box[2], box[1]}, TPointD{box[2], box[3]},
                                        TPointD{box[0], box[3]}}));
  if (type_ == kFunctionShading) ReadFunctionDomain(*entries, lookup);
  if (type_ == kAxialShading || type_ == kRadialShading) ReadAxialOrRadial(*entries, lookup);
  auto* mesh = PdxCast<TPDFStream>(shading);
  if (type_ >= kFreeFormMesh && mesh) ReadMesh(*mesh, lookup);
}

void TPdxShadingArea::ReadAxialOrRadial(TPDFDictionary& entries, const TPDFLookupObject& lookup) {
  coords_ = Entry(entries, lookup, "Coords", {});
  const TPdxDoubleArray domain = Entry(entries, lookup, "Domain", {0, 1});
  auto* extend = PdxCast<TPDFArray>(ResolveThrough(lookup, entries.GetValue("Extend")));
  for (int32_t i = 0; extend && i < std::min(extend->GetCount(), 2); ++i) {
    auto* flag = PdxCast<TPDFBoolean>(ResolveThrough(lookup, extend->GetItem(i)));
    extend_[i] = flag && flag->Value;
  }
  const double low = domain.size() >= 2 ? domain[0] : 0, high = domain.size() >= 2 ? domain[1] : 1;
  for (int i = 0; i < kParametricSamples; ++i) samples_.push_back({Spread(low, high, i, kParametricSamples)});
}

void TPdxShadingArea::ReadFunctionDomain(TPDFDictionary& entries, const TPDFLookupObject& lookup) {
  TPdxDoubleArray domain = Entry(entries, lookup, "Domain", {0, 1, 0, 1});
  if (domain.size() < 4) domain = {0, 1, 0, 1};
  TPdxDoubleArray m = Entry(entries, lookup, "Matrix", {1, 0, 0, 1, 0, 0});
  if (m.size() < 6) m = {1, 0, 0, 1, 0, 0};
  const TMatrix6 matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
  std::vector<TPointD> corners;
  for (const auto& [x, y] : {std::pair{domain[0], domain[2]}, {domain[1], domain[2]}, {domain[1], domain[3]},
                             {domain[0], domain[3]}})
    corners.push_back(Transform(matrix, x, y));
  fixed_.push_back(Polygon(corners));
  for (int i = 0; i < kFunctionSamplesPerSide; ++i)
    for (int j = 0; j < kFunctionSamplesPerSide; ++j)
      samples_.push_back({Spread(domain[0], domain[1], i, kFunctionSamplesPerSide),
                          Spread(domain[2], domain[3], j, kFunctionSamplesPerSide)});
}

// /Decode gives two ranges for the coordinates, then one for each colour
// value (one t when the mesh has a function).
void TPdxShadingArea::ReadMesh(TPDFStream& mesh, const TPDFLookupObject& lookup) {
  TPDFDictionary& entries = *mesh.Dictionary;
  const int32_t coordinateBits = entries.GetInteger("BitsPerCoordinate", 0);
  const int32_t componentBits = entries.GetInteger("BitsPerComponent", 0);
  const int32_t flagBits = type_ == kLatticeMesh ? 0 : entries.GetInteger("BitsPerFlag", 0);
  const TPdxDoubleArray decode = Entry(entries, lookup, "Decode", {});
  const size_t components = decode.size() < 6 ? 0 : (decode.size() - 4) / 2;
  const bool sane = coordinateBits > 0 && coordinateBits <= 32 && componentBits > 0 && componentBits <= 16 &&
                    flagBits >= 0 && flagBits <= 8 && components > 0 &&
                    components <= static_cast<size_t>(limits::kMaxColorComponents);
  TMeshPieces pieces;
  std::vector<TPdxDoubleArray> colors;
  if (sane) {
    std::string data;
    try {
      data = mesh.DecodeStreamData();
    } catch (const EDecodeError&) {
      data.clear();  // a mesh that cannot be read has no pieces
    }
    TMeshReader reader(data, decode, coordinateBits, componentBits, flagBits);
    const int32_t perRow = entries.GetInteger("VerticesPerRow", 0);
    if (type_ == kFreeFormMesh) ReadFreeForm(reader, components, pieces, colors);
    else if (type_ == kLatticeMesh) ReadLattice(reader, components, perRow, pieces, colors);
    else ReadPatches(reader, components, type_ > kCoonsMesh, pieces, colors);
  }
  fixed_.push_back(std::move(pieces).Shape());
  samples_ = Thinned(std::move(colors));
}

std::vector<TPDFGenericShape> TPdxShadingArea::Bounds(std::span<const TPointD> seen) const {
  std::vector<TPDFGenericShape> bounds = fixed_;
  std::optional<TPDFGenericShape> own;
  if (type_ == kAxialShading) own = AxialBand(seen);
  if (type_ == kRadialShading) own = RadialHull(seen);
  if (own) bounds.push_back(std::move(*own));
  return bounds;
}

// The band between the lines across the axis at its ends, reaching past
// the end an /Extend flag sets; nothing bounds a band extended both ways.
std::optional<TPDFGenericShape> TPdxShadingArea::AxialBand(std::span<const TPointD> seen) const {
  if (coords_.size() < 4 || (extend_[0] && extend_[1])) return std::nullopt;
  const TPointD from{coords_[0], coords_[1]}, to{coords_[2], coords_[3]};
  const double length = std::hypot(to.X - from.X, to.Y - from.Y);
  if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
  double reach = length;
  for (const TPointD& corner : seen) reach = std::max(reach, length + std::hypot(corner.X - from.X, corner.Y - from.Y));
  const double ax = (to.X - from.X) / length, ay = (to.Y - from.Y) / length;
  const double start = extend_[0] ? -reach : 0, end = extend_[1] ? length + reach : length;
  const auto at = [&](double along, double across) {
    return TPointD{from.X + ax * along - ay * across, from.Y + ay * along + ax * across};
  };
  return Polygon(std::array{at(start, -reach), at(end, -reach), at(end, reach), at(start, reach)});
}

// The circles of t from 0 to 1 fill the convex hull of the two end circles.
// An /Extend flag carries them on: to where the radius shrinks to nothing,
// or without end where it grows or stays. Circles that grow without end
// fill the plane when one holds the other, and else the cone (a band when
// the radius stays) that their outer tangents bound; that end is drawn at
// a circle past everything seen, and the chord across it stands for its
// far arc, which nothing seen lies in.
std::optional<TPDFGenericShape> TPdxShadingArea::RadialHull(std::span<const TPointD> seen) const {
  if (coords_.size() < 6) return std::nullopt;
  const TPointD from{coords_[0], coords_[1]};
  const double r0 = coords_[2], dx = coords_[3] - coords_[0], dy = coords_[4] - coords_[1];
  const double grows = coords_[5] - r0, apart = std::hypot(dx, dy);
  // Circles all of one place and size give t no meaning: the peers paint
  // nothing, as for circles without size (and for circles out of reach).
  if (r0 < 0 || coords_[5] < 0 || !(r0 > 0 || coords_[5] > 0) || (apart == 0 && grows == 0) ||
      !std::isfinite(apart + grows))
    return TPDFGenericShape{};
  const bool endless[2] = {extend_[0] && !(grows > 0), extend_[1] && !(grows < 0)};
  if ((endless[0] || endless[1]) && !(apart > std::fabs(grows))) return std::nullopt;
  // A circle covers a seen point only at |t| below this (the centres part
  // faster than the radius grows), so one at twice it lies past them all.
  double farthest = 0;
  for (const TPointD& corner : seen) farthest = std::max(farthest, std::hypot(corner.X - from.X, corner.Y - from.Y));
  const double past = apart > 0 ? 2 * (farthest + r0) / (apart - std::fabs(grows)) : 0;
  const double ends[2] = {endless[0] ? std::min(0.0, -past) : extend_[0] && grows > 0 ? -r0 / grows : 0,
                          endless[1] ? std::max(1.0, past) : extend_[1] && grows < 0 ? r0 / -grows : 1};
  std::vector<TPointD> points;
  for (int i = 0; i < 2; ++i) {
    const TPointD centre{from.X + ends[i] * dx, from.Y + ends[i] * dy};
    const double r = std::max(0.0, r0 + ends[i] * grows);
    if (endless[i]) AddTangentPoints(centre, r, dx / apart, dy / apart, grows / apart, points);
    else AddCircumscribed(centre, r, points);
  }
  return Polygon(ConvexHull(std::move(points)));
}

}  // namespace orv::pdx
