#include "ovPDFContentExtractor.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "Bitmap.h"
#include "FontProcessor.h"
#include "InstalledFonts.h"
#include "CheckedMath.h"
#include "Limits.h"
#include "PD8bitFont.h"
#include "Limits.h"
#include "PDArray.h"
#include "PDColorSpace.h"
#include "PDContentStream.h"
#include "PDDeviceNColorSpace.h"
#include "PDDictionary.h"
#include "PDFont.h"
#include "PDForm.h"
#include "PDImage.h"
#include "PDIndexedColorSpace.h"
#include "PDPath.h"
#include "PDSeparationColorSpace.h"
#include "PDState.h"
#include "PDStream.h"
#include "PDValues.h"
#include "Screen.h"
#include "Streams.h"
#include "ovDocumentWriter.h"
#include "ovDocumentparser.h"
#include "ovPicturePlacement.h"
#include "ovPageTurn.h"

namespace orv {
namespace {

// A Separation or DeviceN space, alone or under a palette, whose alternate
// space or tint transform cannot be read converts nothing: its picture
// would be one black block, where the peers draw nothing.
bool ConvertsNothing(const TovPDColorSpace* space) {
  if (const auto* indexed = dynamic_cast<const TovPDIndexedColorSpace*>(space)) space = indexed->GetBase();
  if (const auto* deviceN = dynamic_cast<const TovPDDeviceNColorSpace*>(space)) return !deviceN->GetAlternate();
  if (const auto* separation = dynamic_cast<const TovPDSeparationColorSpace*>(space))
    return !separation->GetAlternate() || !separation->GetTintFunction();
  return false;
}

constexpr const char* kWideFont = "Arial Unicode MS";

bool SameTextIgnoreCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool ContainsIgnoreCase(const std::string& text, const std::string& sub) {
  return Lower(text).find(Lower(sub)) != std::string::npos;
}

void EraseFirst(std::string& text, const std::string& sub) {
  if (auto at = text.find(sub); at != std::string::npos) text.erase(at, sub.size());
}

void EraseFirstIgnoreCase(std::string& text, const std::string& sub) {
  if (auto at = Lower(text).find(Lower(sub)); at != std::string::npos) text.erase(at, sub.size());
}

// Subset tags, separators and the usual PostScript suffixes out of a font
// name; a "Bold" or "Italic" in it is noted as style.
std::string CleanFontName(std::string name, bool& bold, bool& italic) {
  std::erase_if(name, [](char c) { return c == ',' || c == '+' || c == '-'; });
  EraseFirst(name, "PS");
  EraseFirst(name, "MT");
  if (name.find("Bold") != std::string::npos) {
    EraseFirstIgnoreCase(name, "Bold");
    bold = true;
  }
  if (name.find("Italic") != std::string::npos) {
    EraseFirstIgnoreCase(name, "Italic");
    italic = true;
  }
  return name;
}

// The em of the font in text space per unit font size; Type 3 fonts have
// their own glyph space.
double EmScale(const TovPDFont& font) {
  const auto* simple = dynamic_cast<const TovPD8bitFont*>(&font);
  return simple ? simple->GetEmScale() : 1.0;
}

// -1 for a Type 3 font drawn upside down in its glyph space (a matrix with a
// negative d, which a mirrored text matrix turns upright again).
double GlyphFlip(const TovPDFont& font) {
  return font.GetKind() == TovPDFontKind::Type3 && font.GetFontMatrix().d < 0 ? -1.0 : 1.0;
}

double SignOf(double value) { return value < 0 ? -1.0 : 1.0; }

// Where unit steps along the text's baseline and up its glyphs land on a
// page: through the text matrix, then the CTM, which holds the page's
// /Rotate from its base matrix, on the page as shown. Device units, y up.
struct TTextAxes {
  TPointD baseline;
  TPointD up;
};

TTextAxes AxesOnPage(const TovPDState& state) {
  const TovPDMatrix& tm = state.TextMatrix;
  const TovPDMatrix& ctm = state.CTM;
  return {{ctm.a * tm.a + ctm.c * tm.b, ctm.b * tm.a + ctm.d * tm.b},
          {ctm.a * tm.c + ctm.c * tm.d, ctm.b * tm.c + ctm.d * tm.d}};
}

bool WritesVertically(const TovPDState& state) { return state.Font->GetWritingMode() == 1; }

// The way the text reads on the page and the way its line stands up: the
// baseline and up the glyphs, or, written vertically, down the column and
// along the baseline.
TTextAxes ReadingAxes(const TovPDState& state) {
  const TTextAxes axes = AxesOnPage(state);
  if (!WritesVertically(state)) return axes;
  return {{-axes.up.X, -axes.up.Y}, axes.baseline};
}

// Text space per unit along the line: horizontal scaling stretches a line,
// not a column (ISO 32000-1, 9.3.4).
double ReadingScale(const TovPDState& state) { return WritesVertically(state) ? 1.0 : state.HorizontalScaling; }

// How the glyphs stand on the page their axes are given on. The whole text
// rendering matrix decides: a negative font size turns glyph space half round
// and a negative horizontal scaling mirrors it, on top of the text matrix and
// the CTM (the page's /Rotate included).
enum class TGlyphFacing {
  Upright,     // read as placed; also glyphs only flipped top to bottom
  UpsideDown,  // baseline leftwards, heads down: the page turned half round reads it
  Mirrored,    // baseline leftwards, heads up: the page mirrored left to right reads it
};

TGlyphFacing GlyphFacing(const TovPDState& state, const TTextAxes& axes) {
  const double alongX = axes.baseline.X * SignOf(state.FontSize) * SignOf(state.HorizontalScaling);
  const double upY = axes.up.Y * SignOf(state.FontSize) * GlyphFlip(*state.Font);
  if (alongX >= 0) return TGlyphFacing::Upright;
  return upY < 0 ? TGlyphFacing::UpsideDown : TGlyphFacing::Mirrored;
}

// Points on the page per unit of text space along the text's baseline, given
// on the page through the text matrix and the CTM together, so that scaled,
// mirrored and rotated transformations measure alike. Its sign says whether
// text space's x axis runs rightwards on the page; the advance, in a signed
// font size and horizontal scaling, may still run the other way.
double PageUnitsAlong(TPointD baseline) {
  const double length = std::hypot(baseline.X, baseline.Y) / PixelsPerPoint();
  return baseline.X < 0 ? -length : length;
}

// Points on the page per unit of text space across the baseline (0 for a
// font of size 0).
double PageUnitsAcrossText(const TovPDState& state) {
  return state.FontSize != 0 ? state.GetTransformedFontSize() / std::abs(state.FontSize) / PixelsPerPoint() : 0.0;
}

// Empty text, or only control characters and the noncharacter U+FFFF,
// which no reader shows.
bool ShowsNoText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < u' ' || unit == 0xFFFF; });
}

std::string PdfFontName(const TovPDFont& font) {
  return font.GetFontName().empty() ? font.GetBaseFont() : font.GetFontName();
}

TColor FillColor(const TovPDState& state) {
  TovPDColor rgb{};
  state.GetFillRGB(rgb);
  auto component = [&](int i) {
    return static_cast<TColor>(std::clamp<long>(std::lround(rgb[i] * 0.0038909912109375), 0, 255));
  };
  return component(0) | (component(1) << 8) | (component(2) << 16);
}

}  // namespace

TovPDFContentExtractor::TovPDFContentExtractor(TovDocumentWriter& formatter) : formatter_(formatter) {
  // Type 3 text arrives too: its codes that map to no text place nothing.
  SingleChars = true;
  ViewportFromTop = true;
}

TovPDFContentExtractor::~TovPDFContentExtractor() = default;

void TovPDFContentExtractor::StartPage(int32_t pageNumber, TovPDState& state) {
  world_ = TWorldTransform();
  savedStates_.clear();
  hasDeviceMatrix_ = false;
  pagePicturePixels_ = 0;
  lastPicture_.reset();
  if (!glyphs_) glyphs_ = std::make_unique<TGlyphOutlines>();
  UpdateCTM(state, state.CTM);
  pageWidth_ = state.PageWidth;
  pageHeight_ = state.PageHeight;
  rotatedByAQuarter_ = state.Rotation == 90 || state.Rotation == 270;
  heldPage_ = TovHeldPage(pageWidth_, pageHeight_);
  SizeFormatterPage(state.PageWidth, state.PageHeight);
  ResetClip();
  runningForms_.clear();
  stateFloor_ = 0;
  formOperators_ = 0;
  formRuns_ = 0;
  pageNumber_ = pageNumber;
  if (parser_ != nullptr) parser_->DoStartPage(pageNumber);
}

void TovPDFContentExtractor::SizeFormatterPage(double width, double height) {
  formatter_.SetMeasurementUnit(TovMeasurementUnit::muPixels);
  formatter_.GetPageSettings().SetWidth(width);
  formatter_.GetPageSettings().SetHeight(height);
  formatter_.GetPageSettings().SetTextFlow(TovTextFlow::Across);
  formatter_.SetMeasurementUnit(TovMeasurementUnit::muPoints);
}

void TovPDFContentExtractor::ReplayHeldPage() {
  const TovTextFrame frame = heldPage_.MostTextIn();
  const TovPageTurn& turn = heldPage_.Turn(frame);
  if (frame != kShownFrame) SizeFormatterPage(turn.Width(), turn.Height());
  // A page written in columns is laid out as its columns read, and keeps
  // its sides and its pictures: vertical writing is a way text runs, not a
  // turned page.
  if (heldPage_.InColumns(frame)) formatter_.GetPageSettings().SetTextFlow(TovTextFlow::DownInColumns);
  heldPage_.Replay(formatter_, frame,
                   [&](const TovPicturePlacement& placement, std::unique_ptr<TGraphic> picture, bool facesAsPlaced,
                       TovPictureCover cover) {
                     DrawHeldPicture(frame, placement, std::move(picture), facesAsPlaced, cover);
                   });
}

// A picture held as decoded moves its pixels once, to face as on the frame's
// page. One that faces as on the page as shown already turns with the page
// where the page is turned back. A page turned back by an angle (a scan's
// text set askew) turns its pictures by the nearest quarters only.
void TovPDFContentExtractor::DrawHeldPicture(TovTextFrame frame, const TovPicturePlacement& placement,
                                             std::unique_ptr<TGraphic> picture, bool facesAsPlaced,
                                             TovPictureCover cover) {
  const TovPageTurn quarters = heldPage_.InColumns(frame) ? heldPage_.Turn(kShownFrame) : heldPage_.Turn(frame).Quarters();
  if (facesAsPlaced && quarters.KeepsThePage()) {
    formatter_.StretchDrawPicture(placement.Box(PixelsPerPoint()), std::move(picture), cover);
    return;
  }
  TovPicturePlacement onFrame = facesAsPlaced ? TovPicturePlacement::Filling(placement.Box(1)) : placement;
  if (!quarters.KeepsThePage()) onFrame = onFrame.Through(quarters.Matrix());
  picture = Faced(onFrame, std::move(picture));
  if (picture) formatter_.StretchDrawPicture(onFrame.Box(PixelsPerPoint()), std::move(picture), cover);
}

std::unique_ptr<TGraphic> TovPDFContentExtractor::Faced(const TovPicturePlacement& placement,
                                                        std::unique_ptr<TGraphic> picture) {
  // A picture drawn anew (a skew) spends what the page's pictures left.
  uint64_t pixelsLeft = limits::kMaxPagePicturePixels - pagePicturePixels_;
  try {
    picture = formatter_.PackPicture(placement.Shown(std::move(picture), pixelsLeft));
  } catch (const TException&) {
    return nullptr;
  }
  pagePicturePixels_ = limits::kMaxPagePicturePixels - pixelsLeft;
  return picture;
}

void TovPDFContentExtractor::EndPage() {
  ReplayHeldPage();
  savedStates_.clear();
  measuring_.reset();
  processor_.reset();
  processorFont_ = nullptr;
  blankFreeNames_.reset();
  if (parser_ != nullptr) parser_->DoEndPage(pageNumber_);
  formatter_.EndPage();
  hasDeviceMatrix_ = false;
}

// An annotation's appearance is placed from the page's own space and clip,
// whatever the page's content left in force.
void TovPDFContentExtractor::BeginAnnotation(TovPDState& state) {
  world_ = TWorldTransform();
  hasDeviceMatrix_ = false;
  savedStates_.clear();
  stateFloor_ = 0;
  UpdateCTM(state, state.CTM);
  ResetClip();
}

void TovPDFContentExtractor::ResetClip() {
  clip_ = TPolygonRegion();
  TPolygonPath page(TFillRule::Alternate);
  page.AddRectangle(0, 0, pageWidth_, pageHeight_);
  clip_.Intersect(std::move(page));
}

void TovPDFContentExtractor::SaveState(TovPDState&) { savedStates_.push_back(world_.Save()); }

void TovPDFContentExtractor::RestoreState(TovPDState& state) {
  if (savedStates_.size() > stateFloor_) {
    world_.Restore(savedStates_.back());
    savedStates_.pop_back();
    hasDeviceMatrix_ = true;
  }
  UpdateAll(state);
  // The clip of the matching save is not kept: the page rectangle again.
  ResetClip();
}

void TovPDFContentExtractor::UpdateCTM(TovPDState& state, const TovPDMatrix& m) {
  // User space with y negated, so that pixels grow downwards from the top.
  if (!hasDeviceMatrix_) {
    world_.Set({m.a, -m.b, -m.c, m.d, m.e, state.PageHeight - m.f});
    hasDeviceMatrix_ = true;
    return;
  }
  world_.Prepend({m.a, -m.b, -m.c, m.d, m.e, -m.f});
}

void TovPDFContentExtractor::UpdateFont(TovPDState& state) {
  measuring_.reset();
  KeepFontProcessor(state);
  if (state.Font == nullptr) return;
  // By object: a name of megabytes is not copied and compared at each change.
  const TovPDBaseObject* key = state.Font->GetObject();
  auto found = fontChoices_.find(key);
  if (found == fontChoices_.end()) found = fontChoices_.emplace(key, ChooseFont(state)).first;
  const TFontChoice& choice = found->second;
  matchedFont_ = choice.matched;
  foundByName_ = choice.foundByName;
  measuring_ = choice.measuring;
  measuring_->size = state.FontSize * EmScale(*state.Font);
}

void TovPDFContentExtractor::KeepFontProcessor(const TovPDState& state) {
  // Kept while the text goes on in the same font (a new matrix is no change).
  if (state.Font == processorFont_ && state.Font) return;
  processor_.reset();
  processorFont_ = state.Font;
  TMemoryStream* program = state.Font ? state.Font->GetFontProgram() : nullptr;
  if (!program) return;
  int32_t failure = TovFontProcessor::kOk;
  processor_ = std::make_unique<TovFontProcessor>(
      *program, failure, SaturateRound<int32_t>(state.ResolutionX),
      SaturateRound<int32_t>(state.ResolutionY), SaturateRound<int32_t>(state.FontSize));
  if (failure != TovFontProcessor::kOk) processor_.reset();
}

TovPDFContentExtractor::TFontChoice TovPDFContentExtractor::ChooseFont(const TovPDState& state) {
  TFontChoice choice;
  choice.matched = MatchFont(state);
  // Embedded programs are not rasterised here: the glyph boxes come from the
  // matched installed font, which keeps line heights meaningful.
  std::string name = PdfFontName(*state.Font);
  bool bold = false, italic = false;
  auto found = FindInstalled(name);
  if (!found) found = FindInstalled(CleanFontName(name, bold, italic));
  choice.foundByName = found.has_value();
  bold = bold || state.Font->IsBold();
  italic = italic || state.Font->IsItalic();
  std::string family = ExistingFamily(found ? *found : std::string(kWideFont));
  choice.measuring = TMeasuringFont{family, bold, italic, 0, glyphs_->Metrics(family, bold, italic)};
  return choice;
}

const std::vector<std::string>* TovPDFContentExtractor::InstalledFontList() const {
  if (installedFonts_ == nullptr && fontList_) installedFonts_ = &fontList_();
  return installedFonts_;
}

// The first installed family that writes Latin text: a Chinese face that
// sorts first stands in for no Latin font. The first of all when none does.
std::string TovPDFContentExtractor::FirstInstalledFont() const {
  const auto* fonts = InstalledFontList();
  if (fonts == nullptr || fonts->empty()) return kFallbackFontName;
  if (!firstInstalledFont_) {
    const auto latin = std::find_if(fonts->begin(), fonts->end(), FamilyWritesLatin);
    firstInstalledFont_ = latin != fonts->end() ? *latin : fonts->front();
  }
  return *firstInstalledFont_;
}

std::string TovPDFContentExtractor::ExistingFamily(const std::string& name) {
  if (glyphs_->FamilyExists(name)) return name;
  if (glyphs_->FamilyExists("Arial")) return "Arial";
  return FirstInstalledFont();
}

std::optional<std::string> TovPDFContentExtractor::FindInstalled(const std::string& name) const {
  const auto* fonts = InstalledFontList();
  if (fonts == nullptr) return std::nullopt;
  for (const auto& installed : *fonts)
    if (SameTextIgnoreCase(installed, name)) return installed;
  return std::nullopt;
}

const std::vector<std::string>& TovPDFContentExtractor::BlankFreeNames() {
  if (!blankFreeNames_) {
    blankFreeNames_.emplace();
    if (const auto* fonts = InstalledFontList())
      for (std::string name : *fonts) {
        if (ContainsIgnoreCase(kWideFont, name)) wideFallback_ = true;
        std::erase(name, ' ');
        blankFreeNames_->push_back(std::move(name));
      }
  }
  return *blankFreeNames_;
}

TFont TovPDFContentExtractor::MatchFont(const TovPDState& state) {
  TFont font;
  std::string name = PdfFontName(*state.Font);
  auto found = FindInstalled(name);
  if (!found) {
    bool bold = false, italic = false;
    name = CleanFontName(name, bold, italic);
    if (bold || state.Font->IsBold()) font.Style |= fsBold;
    if (italic || state.Font->IsItalic()) font.Style |= fsItalic;
    found = FindInstalled(name);
  }
  if (!found) {
    const auto& blankFree = BlankFreeNames();
    // Lowered once: a name may be megabytes long, and the installed fonts many.
    const std::string lowerName = Lower(name);
    for (size_t i = 0; i < blankFree.size(); ++i) {
      const std::string& installed = (*InstalledFontList())[i];
      if (lowerName.find(Lower(blankFree[i])) != std::string::npos && (!found || installed.size() > found->size()))
        found = installed;
    }
  }
  if (found)
    font.Name = *found;
  else
    font.Name = wideFallback_ ? std::string(kWideFont) : FirstInstalledFont();
  return font;
}

void TovPDFContentExtractor::AddClip(const TovPDState& state, TFillRule rule) {
  TPolygonPath path(rule);
  const TovPDPath& pdfPath = *state.Path;
  auto point = [&](const TovPDSubPath& sub, int32_t i) { return UserToPageSpace(state, sub.GetX(i), sub.GetY(i)); };
  for (int32_t s = 0; s < pdfPath.GetSubPathCount(); ++s) {
    const TovPDSubPath* sub = pdfPath.GetSubPath(s);
    if (sub == nullptr) continue;
    path.StartFigure();
    int32_t i = 0;
    for (int32_t segment = 0; segment < sub->GetSegmentCount(); ++segment) {
      if (sub->IsCurvePoint(i + 1)) {
        path.AddBezier(point(*sub, i), point(*sub, i + 1), point(*sub, i + 2), point(*sub, i + 3));
        i += 3;
      } else {
        path.AddLine(point(*sub, i), point(*sub, i + 1));
        i += 1;
      }
    }
  }
  clip_.Intersect(std::move(path));
}

void TovPDFContentExtractor::EOClip(TovPDState& state) {
  TovPDExportDevice::EOClip(state);
  AddClip(state, TFillRule::Alternate);
}

void TovPDFContentExtractor::BeginString(TovPDState& state) {
  TovPDExportDevice::BeginString(state);
  continuesOperator_ = false;
}

TPointD TovPDFContentExtractor::TextToUserSpace(const TovPDState& state, double x, double y) {
  const TovPDMatrix& m = state.TextMatrix;
  double tx = x, ty = y;
  state.TransformByTextMatrix(tx, ty);
  return {tx + m.e, ty + m.f};
}

TovTextFrame TovPDFContentExtractor::FrameOf(const TovPDState& state) {
  // Text is judged on the page as a viewer shows it: a landscape page
  // (/Rotate 90) whose content turns its text back reads level, leftwards
  // too (upside down or mirrored). Text standing on end there, by the page's
  // quarter turn or by its content's, or aslant, reads level on the page
  // turned back; whether it is the page's text the page's end decides.
  const TPointD reading = ReadingAxes(state).baseline;
  if (TovPageTurn::IsLevel(reading)) return kShownFrame;
  return heldPage_.FrameOf(reading);
}

TPointD TovPDFContentExtractor::UserToPageSpace(const TovPDState& state, double x, double y) {
  const TovPDMatrix& m = state.CTM;
  const double k = PixelsPerPoint();
  return {(m.a * x + m.c * y + m.e) / k, (m.b * x + m.d * y + m.f) / k};
}

TovRect TovPDFContentExtractor::GlyphBox(const TovPDState& state, TovTextFrame frame, char16_t character, double x,
                                         double y) {
  if (!measuring_ || !measuring_->metrics) return {};
  const TMeasuringFont& font = *measuring_;
  const TovPDMatrix& tm = state.TextMatrix;
  // Measured on the frame's page itself, so that its box rounds as on a page never turned.
  TAffineMatrix world = world_.Get();
  if (frame != kShownFrame) world = Compose(world, heldPage_.Turn(frame).Matrix());
  world = hasDeviceMatrix_ ? Compose({tm.a, -tm.b, -tm.c, tm.d, tm.e, -tm.f}, world)
                           : TAffineMatrix{tm.a, -tm.b, -tm.c, tm.d, tm.e, pageHeight_ - tm.f};
  world = Compose({1, 0, 0, 1, x, -y}, world);
  const double scale = font.size / font.metrics->emHeight;
  const double cellAscent = font.metrics->cellAscent * scale;
  // The layout box's top sits at the ascent rounded to a whole point on the
  // page, so the baseline lands at -Rise within that rounding at any scale.
  const double across = PageUnitsAcrossText(state);
  const double baseline = across > 0 ? (-std::round((cellAscent + state.Rise) * across) + cellAscent * across) / across
                                     : -std::round(cellAscent + state.Rise) + cellAscent;
  const TGlyphOutline& outline = glyphs_->Outline(font.family, font.bold, font.italic, character);
  if (outline.points.empty()) return {};
  const double flip = state.Font != nullptr ? GlyphFlip(*state.Font) : 1.0;
  auto bounds = [&](const std::vector<TPointD>& points) {
    TovRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const TPointD& p : points) {
      TPointD q = world.Apply(p.X * scale * state.HorizontalScaling, flip * (baseline - p.Y * scale));
      box.Left = std::min(box.Left, q.X);
      box.Right = std::max(box.Right, q.X);
      box.Top = std::min(box.Top, q.Y);
      box.Bottom = std::max(box.Bottom, q.Y);
    }
    return box;
  };
  // Without rotation or skew each coordinate maps through steps that keep
  // its order, rounding included: the extreme points give the same box.
  // Past the range of doubles that no longer holds; all points decide then.
  TovRect box = world.m12 == 0 && world.m21 == 0 ? bounds(outline.extremes) : bounds(outline.points);
  if (!std::isfinite(box.Left) || !std::isfinite(box.Top) || !std::isfinite(box.Right) || !std::isfinite(box.Bottom))
    box = bounds(outline.points);
  return {std::floor(box.Left), std::floor(box.Top), std::ceil(box.Right), std::ceil(box.Bottom)};
}

TFont TovPDFContentExtractor::CharFont(const TovPDState& state) const {
  TFont font = matchedFont_;
  if (!foundByName_ && font.Name == kWideFont) {
    if (state.Font->IsSerif())
      font.Name = "Times New Roman";
    else if (state.Font->IsFixedPitch())
      font.Name = "Courier New";
  }
  font.Size = SaturateRound<int>(state.GetTransformedFontSize() * EmScale(*state.Font) / PixelsPerPoint());
  font.Color = FillColor(state);
  return font;
}

TovPDFContentExtractor::TGlyphPlace TovPDFContentExtractor::PlaceOnFrame(const TovPDState& state, TovTextFrame frame,
                                                                        TPointD page, TovRect box) const {
  const double k = PixelsPerPoint();
  TTextAxes axes = ReadingAxes(state);
  // The sides, in device pixels, of the page the text is laid out on.
  double width = pageWidth_;
  double height = pageHeight_;
  if (frame != kShownFrame) {
    const TovPageTurn& pixels = heldPage_.Turn(frame);
    page = TovPageTurn(pixels.Reading(), pageWidth_ / k, pageHeight_ / k).FromBottom(page);
    axes = {pixels.Direction(axes.baseline), pixels.Direction(axes.up)};
    width = pixels.Width();
    height = pixels.Height();
  }
  const double along = PageUnitsAlong(axes.baseline) * ReadingScale(state);
  // Text whose baseline runs leftwards on its page is laid out as it reads:
  // upside-down text (a /Rotate 180 page whose content is not turned back, a
  // negative font size) on the page turned half round, mirrored text on the
  // page mirrored left to right.
  switch (GlyphFacing(state, axes)) {
    case TGlyphFacing::Upright:
      return {page, box, along};
    case TGlyphFacing::UpsideDown:
      return {{width / k - page.X, height / k - page.Y},
              {width - box.Right, height - box.Bottom, width - box.Left, height - box.Top},
              -along};
    case TGlyphFacing::Mirrored:
      return {{width / k - page.X, page.Y}, {width - box.Right, box.Top, width - box.Left, box.Bottom}, -along};
  }
  return {page, box, along};
}

void TovPDFContentExtractor::DrawChar(TovPDState& state, std::u16string_view text, double x, double y, double,
                                      double, const std::string&) {
  if ((options_ & 1) == 0 || state.Font == nullptr) return;
  // A code that gives no text (sent to none by the ToUnicode map, or to a
  // control character by the font's encoding) places nothing, yet its glyph
  // moved the pen: the gap it leaves before the next glyph is judged as one
  // between strings, so a word space drawn that way still parts the words.
  if (ShowsNoText(text)) {
    continuesString_ = false;
    return;
  }
  const TovTextFrame frame = FrameOf(state);
  // The text is the font's Unicode for the code (its ToUnicode map first):
  // a ligature or a whole word arrives as several units of one glyph.
  const char16_t character = text.front();
  // The glyph hangs from the pen by its origin in vertical writing.
  TovRect box = GlyphBox(state, frame, character, x + state.LastGlyphOriginX, y + state.LastGlyphOriginY);
  TFont font = CharFont(state);
  if (box.Right - box.Left == 1 && box.Bottom - box.Top == 1 && character < 0x100) {
    TTextSize extent = TextExtent(std::string(1, static_cast<char>(character)), font);
    box.Right = box.Left + extent.Width;
    box.Bottom = box.Top + extent.Height;
  }
  const TPointD user = TextToUserSpace(state, static_cast<float>(x), static_cast<float>(y));
  const TPointD page = UserToPageSpace(state, user.X, user.Y);
  const TPointD reading = ReadingAxes(state).baseline;
  // Form fields clip their text to the field box with the first glyph's
  // origin on the box's edge (73.3 in a box from 73.25): the middle of the
  // glyph's advance from the pen decides, unrounded.
  const double half = state.LastGlyphWidth * ReadingScale(state) / 2 / PixelsPerPoint();
  if (!clip_.Contains(page.X + reading.X * half, page.Y + reading.Y * half)) return;
  if (WritesVertically(state)) heldPage_.AddColumnGlyph(frame);
  const TGlyphPlace place = PlaceOnFrame(state, frame, page, box);
  const double advance = state.LastGlyphWidth * place.along;
  const double charSpacing = state.CharSpacing * place.along;
  if (text.size() == 1) {
    PlaceGlyph(frame, font, place.box, place.page, advance, character, charSpacing);
    return;
  }
  // The glyph's box and advance are shared out evenly among its units, so
  // each stays a character a reader can select and search for.
  const double share = advance / static_cast<double>(text.size());
  const double boxShare = (place.box.Right - place.box.Left) / static_cast<double>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    TovRect part = place.box;
    part.Left = place.box.Left + std::floor(boxShare * static_cast<double>(i));
    part.Right = place.box.Left + std::ceil(boxShare * static_cast<double>(i + 1));
    PlaceGlyph(frame, font, part, {place.page.X + share * static_cast<double>(i), place.page.Y}, share, text[i],
               charSpacing);
  }
}

void TovPDFContentExtractor::PlaceGlyph(TovTextFrame frame, const TFont& font, const TovRect& box, TPointD page,
                                        double advance, char16_t character, double charSpacing) {
  heldPage_.AddChar(frame, font, box, page, advance, continuesOperator_, continuesString_, character, charSpacing);
  continuesOperator_ = true;
  continuesString_ = true;
}

bool TovPDFContentExtractor::MayRunForm(const TovPDBaseObject* form) const {
  return form != nullptr && form->IsStream() &&
         static_cast<int>(runningForms_.size()) < limits::kMaxXObjectDepth && formRuns_ < limits::kMaxFormRunsPerPage &&
         std::find(runningForms_.begin(), runningForms_.end(), form) == runningForms_.end();
}

void TovPDFContentExtractor::ClipToFormBox(TovPDState& state, const TovPDBaseObject* box) {
  if (box == nullptr || !box->IsArray() || static_cast<const TovPDArray*>(box)->GetCount() < 4) return;
  const auto* array = static_cast<const TovPDArray*>(box);
  double values[4];
  for (int32_t i = 0; i < 4; ++i) {
    auto value = NumberOf(array->GetItem(i));
    if (!value) return;
    values[i] = *value;
  }
  state.NewPath();
  state.MoveTo(values[0], values[1]);
  state.LineTo(values[2], values[1]);
  state.LineTo(values[2], values[3]);
  state.LineTo(values[0], values[3]);
  state.ClosePath();
  AddClip(state, TFillRule::Winding);
  state.NewPath();
}

void TovPDFContentExtractor::DrawForm(TovPDState& state, TovPDForm& form) {
  // The document keeps one object per number, so a form that names itself
  // in its resources arrives as the same object.
  const TovPDBaseObject* object = form.GetObject();
  if (!MayRunForm(object)) return;
  ++formRuns_;
  const TovPDDictionary* dictionary = static_cast<const TovPDStream*>(object)->GetDictionary();
  // What the form changes stays inside it, whatever its q and Q do.
  const size_t world = world_.Save();
  const size_t saved = savedStates_.size();
  const size_t floor = std::exchange(stateFloor_, saved);
  const TPolygonRegion clip = clip_;
  std::optional<TMeasuringFont> measuring = measuring_;
  TFont matched = matchedFont_;
  const bool foundByName = foundByName_;
  runningForms_.push_back(object);
  std::unique_ptr<TovPDState> inner = state.Clone();
  const TovPDMatrix matrix = TovPDMatrix::CreateFromArray(dictionary ? dictionary->GetValue("Matrix") : nullptr);
  inner->ConcatMatrix(matrix);
  UpdateCTM(*inner, matrix);
  ClipToFormBox(*inner, dictionary ? dictionary->GetValue("BBox") : nullptr);
  TovPDContentStream content(form.GetDocument(), form.GetObject(), &form);
  content.RunForm(this, std::move(inner), form.GetResources(), formOperators_);
  runningForms_.pop_back();
  clip_ = clip;
  stateFloor_ = floor;
  savedStates_.resize(saved);
  world_.Restore(world);
  // The page's text goes on in its own font, not the form's last one.
  measuring_ = std::move(measuring);
  matchedFont_ = std::move(matched);
  foundByName_ = foundByName;
}

std::unique_ptr<TGraphic> TovPDFContentExtractor::PagePicture(TovPDState& state, TovPDImage& image) {
  // A picture whose data, masks or filters raise is left out alone; the
  // interpreter would otherwise end the page's content there.
  try {
    if (ConvertsNothing(image.GetColorSpace())) return nullptr;
    // The page's pictures share one pixel budget, spent before anything is
    // decoded: a few bytes may claim a picture of gigabytes, or a mask of them.
    const uint64_t pixels = image.PixelsWithMasks();
    if (pixels > limits::kMaxPagePicturePixels - pagePicturePixels_) return nullptr;
    pagePicturePixels_ += pixels;
    image.SetState(&state);
    if (formatter_.DropsPictures()) return std::make_unique<TBitmap>();
    return image.DecodePicture();
  } catch (const TException&) {
    return nullptr;
  }
}

bool TovPDFContentExtractor::DrawnAgain(const TovPDState& state, TovPDImage& image) {
  std::optional<TDrawnPicture> drawn;
  if (!image.IsInline()) {
    const TovPDMatrix& m = state.CTM;
    drawn = TDrawnPicture{image.GetObject(), {m.a, m.b, m.c, m.d, m.e, m.f}, {}};
    if (image.IsImageMask()) state.GetFillRGB(drawn->fill);
  }
  const bool again = drawn && drawn == lastPicture_;
  lastPicture_ = drawn;
  return again;
}

void TovPDFContentExtractor::DrawImage(TovPDState& state, TovPDImage& image) {
  // The same picture drawn again at the place of the last one changes
  // nothing there: it is not decoded again.
  if (DrawnAgain(state, image)) return;
  const TovPicturePlacement placement(state.CTM, state.PageHeight);
  std::unique_ptr<TGraphic> picture = PagePicture(state, image);
  if (!picture) return;
  const TovPictureCover cover =
      image.IsImageMask() || image.IsMasked() ? TovPictureCover::SeeThrough : TovPictureCover::Opaque;
  // On a page its /Rotate turns by a quarter the picture is held as decoded:
  // the page's end lays it out as shown or turned back, and its pixels move
  // once, to face as there; the page's picture budget bounds what is held.
  // Elsewhere it faces as shown and is packed at once, to hold the writer's
  // form of it, not its pixels.
  if (rotatedByAQuarter_) {
    heldPage_.AddPicture(placement, std::move(picture), false, cover);
    return;
  }
  picture = Faced(placement, std::move(picture));
  if (picture) heldPage_.AddPicture(placement, std::move(picture), true, cover);
}

}  // namespace orv
