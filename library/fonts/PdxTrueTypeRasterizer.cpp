#include "PdxTrueTypeRasterizer.h"

#include <algorithm>
#include <optional>

#include "Limits.h"
#include "PdxExtra.h"
#include "PdxFontConstants.h"
#include "PdxInstalledFontData.h"

namespace orv::pdx {

namespace {

constexpr uint16_t kArgsAreXYValues = 1 << 1;
constexpr uint16_t kHaveScale = 1 << 3;
constexpr uint16_t kHaveXYScale = 1 << 6;
constexpr uint16_t kHaveTwoByTwo = 1 << 7;
constexpr size_t kHexDigitsOfUnicodeName = 4;
constexpr size_t kHexDigitsOfLongUnicodeName = 6;
// The code a symbolic font's (3,0) subtable may hold a byte at: the byte
// itself, then the byte in the pages producers move symbols to.
constexpr uint32_t kSymbolPages[] = {0, 0xF000, 0xF100, 0xF200};

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

struct TPointF {
  double X, Y;
};

TPointF Map(const TPdxMatrix& m, const TPDFTTPoint& p) {
  return {m[0] * p.X + m[2] * p.Y + m[4], m[1] * p.X + m[3] * p.Y + m[5]};
}

TPointF Mid(TPointF a, TPointF b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

bool OnCurve(const TPDFTTglyfTable& g, size_t i) { return (g.PointFlags[i] & 1) != 0; }

// Records one contour: a quadratic segment per off-curve point, joined at
// the midpoints of consecutive off-curve points. A contour that starts off
// the curve starts at the implied on-curve point before it: its last point
// when that is on the curve, else the midpoint of first and last.
class TContourRecorder {
 public:
  TContourRecorder(TPDFGenericShape& shape, const TPDFTTglyfTable& glyph, const TPdxMatrix& m)
      : shape_(shape), glyph_(glyph), m_(m) {}

  void Record(size_t first, size_t last) {
    size_t begin = first + 1, end = last + 1;  // the points after the start
    TPointF start = At(first);
    if (!OnCurve(glyph_, first)) {
      begin = first;
      if (OnCurve(glyph_, last)) {
        start = At(last);
        end = last;
      } else {
        start = Mid(At(first), At(last));
      }
    }
    shape_.MoveTo(start.X, start.Y);
    for (size_t i = begin; i < end; ++i) {
      if (OnCurve(glyph_, i)) Reach(At(i));
      else pending_.push_back(At(i));
    }
    Reach(start);
    shape_.ClosePath();
  }

 private:
  TPointF At(size_t i) const { return Map(m_, glyph_.Points[i]); }

  void Reach(TPointF on) {
    if (pending_.empty()) {
      shape_.LineTo(on.X, on.Y);
      return;
    }
    for (size_t j = 0; j + 1 < pending_.size(); ++j) {
      const TPointF end = Mid(pending_[j], pending_[j + 1]);
      shape_.QuadCurveTo(pending_[j].X, pending_[j].Y, end.X, end.Y);
    }
    shape_.QuadCurveTo(pending_.back().X, pending_.back().Y, on.X, on.Y);
    pending_.clear();
  }

  TPDFGenericShape& shape_;
  const TPDFTTglyfTable& glyph_;
  const TPdxMatrix& m_;
  std::vector<TPointF> pending_;
};

TPdxMatrix ComponentMatrix(const TPDFTTComponent& c) {
  TPdxMatrix m{1, 0, 0, 1, 0, 0};
  if (c.Flags & kArgsAreXYValues) {
    m[4] = c.Argument1;
    m[5] = c.Argument2;
  }
  if (c.Flags & kHaveScale) {
    m[0] = m[3] = c.XScale;
  } else if (c.Flags & kHaveXYScale) {
    m[0] = c.XScale;
    m[3] = c.YScale;
  } else if (c.Flags & kHaveTwoByTwo) {
    m[0] = c.XScale;
    m[1] = c.Scale01;
    m[2] = c.Scale10;
    m[3] = c.YScale;
  }
  return m;
}

std::optional<int64_t> FirstGlyphOfCode(const TPDFTTEncodingRecord& record, uint32_t code) {
  for (size_t i = 0; i < record.Codes.size(); ++i)
    if (record.Codes[i] == code) return record.GlyphIDs[i];
  return std::nullopt;
}

std::optional<int64_t> LastGlyphOfLowByte(const TPDFTTEncodingRecord& record, int64_t n) {
  for (size_t i = record.Codes.size(); i-- > 0;)
    if ((record.Codes[i] & 0xFF) == n) return record.GlyphIDs[i];
  return std::nullopt;
}

int64_t HexOrZero(std::string_view digits) {
  if (digits.size() < kHexDigitsOfUnicodeName || digits.size() > kHexDigitsOfLongUnicodeName) return 0;
  int64_t value = 0;
  for (const char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return 0;
    value = value * 16 + d;
  }
  return value;
}

// The Unicode value of a glyph name: "uni" and four hexadecimal digits (the
// first four of a ligature's), "u" and four to six, else the glyph list's.
uint32_t UnicodeOfGlyphName(std::string_view name) {
  if (name.starts_with("uni") && name.size() >= 3 + kHexDigitsOfUnicodeName)
    if (const int64_t value = HexOrZero(name.substr(3, kHexDigitsOfUnicodeName)); value > 0)
      return static_cast<uint32_t>(value);
  if (name.starts_with('u') && !name.starts_with("uni"))
    if (const int64_t value = HexOrZero(name.substr(1)); value > 0) return static_cast<uint32_t>(value);
  return GlyphNameToUnicode(name);
}

}  // namespace

void TPDFTrueTypeRasterizer2::LoadSystemFont(TPdxInstalledFaces& faces) {
  face_ = faces.Face(font_);
  font_ = face_->Font;
  faces_ = &faces;
}

void TPDFTrueTypeRasterizer2::ApplyWidths(const std::string* names, double* widths) const {
  for (int code = 0; code < 256; ++code) {
    const std::string& name = names[code];
    const int named = Reader().IndexOfGlyphName(name);
    const int64_t index = named >= 0 || name.empty() ? named : FindGlyphIndex(name);
    if (named >= 0 || index > 0) widths[code] = Reader().GetAdvanceWidth(index);
  }
}

int64_t TPDFTrueTypeRasterizer2::FindGlyphIndex(const std::string& name) const {
  // A "GID:" name is the glyph itself, .notdef included; codes of symbolic
  // fonts come as "CID:".
  if (StartsWith(name, "GID:")) return PdxStrToIntDef(name.substr(4), 0);
  const TPDFTrueTypeParser& parser = Reader();
  int64_t g = 0;
  const int unicodeRecord = parser.FindUnicodeEncoding();
  const bool named = parser.GetGlyphNameCount() > 0;
  if (StartsWith(name, "U+")) {
    const int64_t u = HexOrZero(name.substr(2, kHexDigitsOfUnicodeName));
    if (unicodeRecord >= 0) {
      g = FirstGlyphOfCode(parser.Cmap().Records[unicodeRecord], static_cast<uint32_t>(u)).value_or(0);
    } else if (named) {
      g = std::max(0, parser.IndexOfGlyphName(UnicodeToGlyphName(static_cast<uint16_t>(u))));
    }
  } else if (StartsWith(name, "PS:") && named) {
    const int index = parser.IndexOfGlyphName(name.substr(3));
    if (index >= 0) g = index;
  }
  if (symbolic_) {
    const int64_t n = PdxStrToIntDef(name.size() > 4 ? name.substr(4) : std::string(), 0);
    auto search = [&](int record) {
      if (record >= 0) g = LastGlyphOfLowByte(parser.Cmap().Records[record], n).value_or(g);
    };
    if (const int symbols = parser.FindEncoding(3, 0); symbols >= 0 && n >= 0 && n <= 0xFF)
      for (const uint32_t page : kSymbolPages)
        if (g == 0) g = FirstGlyphOfCode(parser.Cmap().Records[symbols], page + static_cast<uint32_t>(n)).value_or(0);
    if (g == 0) search(parser.FindEncoding(1, 0));
    if (g == 0) search(unicodeRecord);
  }
  if (g == 0 && unicodeRecord >= 0)
    g = FirstGlyphOfCode(parser.Cmap().Records[unicodeRecord], UnicodeOfGlyphName(name)).value_or(0);
  if (g == 0) g = MacintoshGlyph(name);
  if (g == 0 && named) {
    const int index = parser.IndexOfGlyphName(name);
    if (index >= 0) g = index;
  }
  return g;
}

bool TPDFTrueTypeRasterizer2::HasOutlines() const {
  for (int64_t glyph = 1; glyph < Reader().GetGlyphCount(); ++glyph)
    if (Reader().HasOutline(glyph)) return true;
  return false;
}

bool TPDFTrueTypeRasterizer2::DrawsAnyOf(const TPdxGlyphNames& names) const {
  return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
    const int64_t glyph = FindGlyphIndex(name);
    return glyph != 0 && Reader().HasOutline(glyph);
  });
}

// Fonts made for the Macintosh map the standard Roman codes in a (1,0)
// subtable of exactly 256 entries.
int64_t TPDFTrueTypeRasterizer2::MacintoshGlyph(const std::string& name) const {
  constexpr size_t kMacRomanEntries = 256;
  const int record = Reader().FindEncoding(1, 0);
  if (record < 0 || Reader().Cmap().Records[record].Codes.size() != kMacRomanEntries) return 0;
  const int32_t row = LatinGlyphNumber(name);
  if (row <= 0) return 0;
  const int32_t code = LatinMacRomanCode(row);
  if (code < 0 || code > 255) return 0;
  return FirstGlyphOfCode(Reader().Cmap().Records[record], static_cast<uint32_t>(code)).value_or(0);
}

bool TPDFTrueTypeRasterizer2::DrawGlyph(TPDFGenericCanvas& canvas, const TPdxMatrix& matrix, double x, double y,
                                        const std::string& glyphName) {
  if (Reader().GetGlyphCount() < 1) return false;
  DrawShape(canvas, ShapeOfName(glyphName), Compose({1, 0, 0, 1, x, y}, matrix));
  return true;
}

const TPDFGenericShape& TPDFTrueTypeRasterizer2::ShapeOfName(const std::string& glyphName) {
  const TPDFGenericShape*& shape = shapeOfName_[glyphName];
  if (!shape) {
    const int64_t index = GlyphToDraw(glyphName);
    shape = index < 0 ? &FallbackShape(glyphName) : &ShapeOfGlyph(index);
  }
  return *shape;
}

// A character the installed face lacks, drawn by the first installed face
// that holds it: a simplified Chinese face lacks the traditional forms a
// GBK page may show. Nothing when no face holds it.
const TPDFGenericShape& TPDFTrueTypeRasterizer2::FallbackShape(const std::string& glyphName) {
  std::string_view name = glyphName;
  if (StartsWith(name, kVerticalFormPrefix)) name.remove_prefix(kVerticalFormPrefix.size());
  if (!faces_ || !StartsWith(name, "U+")) return noOutline_;
  const std::string family = FamilyHolding(static_cast<uint32_t>(HexOrZero(name.substr(2))));
  if (family.empty() || family == font_.Name) return noOutline_;
  std::unique_ptr<TPDFTrueTypeRasterizer2>& fallback = fallbacks_[family];
  if (!fallback) {
    fallback = std::make_unique<TPDFTrueTypeRasterizer2>();
    fallback->GetFont() = {family, font_.Size, font_.Color, font_.Style, font_.Charset};
    fallback->LoadSystemFont(*faces_);
    fallback->faces_ = nullptr;  // it stands in, and looks no further
  }
  return fallback->Reader().GetGlyphCount() < 1 ? noOutline_ : fallback->ShapeOfName(glyphName);
}

// An installed face's glyph 0 is its box: .notdef, or a name the face
// lacks, draws nothing there (-1), as other readers draw it. An embedded
// program's glyph 0 is its producer's choice and stays. A name after the
// vertical prefix takes the glyph's vertical form where the face has one.
int64_t TPDFTrueTypeRasterizer2::GlyphToDraw(std::string_view glyphName) const {
  const bool vertical = StartsWith(glyphName, kVerticalFormPrefix);
  if (vertical) glyphName.remove_prefix(kVerticalFormPrefix.size());
  const int64_t index = FindGlyphIndex(std::string(glyphName));
  if (index == 0 && face_ && !StartsWith(glyphName, "GID:")) return -1;
  if (!vertical || !face_ || index <= 0 || index > UINT16_MAX) return index;
  const auto form = face_->VerticalForms.find(static_cast<uint16_t>(index));
  return form == face_->VerticalForms.end() ? index : form->second;
}

const TPDFGenericShape& TPDFTrueTypeRasterizer2::ShapeOfGlyph(int64_t index) {
  auto& shape = shapes_[index];
  if (shape) return *shape;
  shape = std::make_unique<TPDFGenericShape>();
  const double scale = 1000.0 / Reader().GetHeader().UnitsPerEm;
  int partsLeft = limits::kMaxCompositeGlyphParts;
  const TPdxMatrix shift = {1, 0, 0, 1, OriginShift(index), 0};
  AddGlyph(*shape, index, Compose(shift, {scale, 0, 0, scale, 0, 0}), 0, partsLeft);
  return *shape;
}

// The glyph's origin is where its left side bearing puts it: a font whose
// bounding box and bearing disagree draws the outline shifted by the
// difference, as TrueType rasterizers place it.
double TPDFTrueTypeRasterizer2::OriginShift(int64_t index) const {
  const TPDFTTglyfTable& glyph = Reader().GetGlyph(index);
  if (glyph.ContourCount == 0 && glyph.Components.empty()) return 0;
  return Reader().GetLeftSideBearing(index) - glyph.XMin;
}

// Composites may place other glyphs many times over, nested: the parts of
// one glyph and its outline are held to bounds.
void TPDFTrueTypeRasterizer2::AddGlyph(TPDFGenericShape& shape, int64_t index, const TPdxMatrix& m, int depth,
                                       int& partsLeft) const {
  const TPDFTTglyfTable& glyph = Reader().GetGlyph(index);
  if (--partsLeft < 0 || shape.Commands().size() + glyph.Points.size() > limits::kMaxGlyphOutlineCommands) return;
  if (glyph.ContourCount > 0) AddSimpleOutline(shape, glyph, m);
  else AddCompositeOutline(shape, glyph, m, depth, partsLeft);
}

// Contour ends from a damaged font may run backwards or past the points:
// such contours are skipped.
void TPDFTrueTypeRasterizer2::AddSimpleOutline(TPDFGenericShape& shape, const TPDFTTglyfTable& glyph,
                                               const TPdxMatrix& m) const {
  size_t first = 0;
  for (const uint16_t end : glyph.ContourEnds) {
    if (end >= glyph.Points.size()) break;
    if (end >= first) TContourRecorder(shape, glyph, m).Record(first, end);
    first = size_t{end} + 1;
  }
}

// Components may be composites themselves (accents on accented letters);
// the nesting is capped.
void TPDFTrueTypeRasterizer2::AddCompositeOutline(TPDFGenericShape& shape, const TPDFTTglyfTable& glyph,
                                                  const TPdxMatrix& m, int depth, int& partsLeft) const {
  if (depth >= limits::kMaxCompositeGlyphDepth) return;
  for (const auto& component : glyph.Components)
    AddGlyph(shape, component.GlyphIndex, Compose(ComponentMatrix(component), m), depth + 1, partsLeft);
}

bool TPDFSimpleTrueTypeRasterizer::DrawGlyph(TPDFGenericCanvas&, const TPdxMatrix&, double, double,
                                             const std::string& glyphName) {
  if (!StartsWith(glyphName, "CID:") && !StartsWith(glyphName, "GID:")) return false;
  return PdxStrToIntDef(glyphName.substr(4), 0) > 0;
}

}  // namespace orv::pdx
