/*
 * Builds the graphics state a page starts with, keeps the q/Q save stack as a chain of states in
 * which each state owns the one below it, and applies path, matrix, text-position, dash and
 * colour-space changes to the top state. The constructor derives the base CTM and the device page
 * size from resolution, rotation and page box. Save pushes a clone that takes over the current
 * path, and Restore pops it, handing the path, current point and line origin down. The copy
 * constructor copies only the colour-space pointers, so copies borrow the spaces.
 */
#include "PDState.h"

#include <algorithm>
#include <cmath>

#include "PDDeviceGrayColorSpace.h"

namespace orv {

namespace {

// NaN becomes -1e10: every comparison with NaN is false, so without the explicit check it would
// pass through unchanged into later products.
double LimitMatrixValue(double value) {
  if (std::isnan(value) || value < -1e10) return -1e10;
  return value > 1e10 ? 1e10 : value;
}

}  // namespace

TovPDState::TovPDState(int32_t rotation, double resolutionX, double resolutionY,
                       std::optional<TovPDPageRect> pageRect)
    : ResolutionY(resolutionY), ResolutionX(resolutionX), PageRect(pageRect.value_or(TovPDPageRect{})),
      Rotation(rotation) {
  // Reads ResolutionX/Y, PageRect and Rotation, so those must already hold their values; it sets
  // CTM, PageWidth and PageHeight.
  SetBaseMatrix();
  // A new state starts with owned DeviceGray spaces for fill and stroke and all-zero fill and
  // stroke components.
  SetFillColorSpace(std::make_unique<TovPDDeviceGrayColorSpace>());
  SetStrokeColorSpace(std::make_unique<TovPDDeviceGrayColorSpace>());
}

// Unlinks the saved states one by one: a recursive release of a deep save
// stack would run out of call stack.
TovPDState::~TovPDState() {
  std::unique_ptr<TovPDState> below = std::move(parent_);
  while (below) below = std::move(below->parent_);
}

void TovPDState::SetBaseMatrix() {
  // Converts 72 points per inch to device units; at 144 dpi sx is 2.
  double sx = ResolutionX / 72.0, sy = ResolutionY / 72.0;
  const auto& r = PageRect;
  double width = r.right - r.left, height = r.top - r.bottom;
  // Only 90, 180 and 270 are turned; any other value, including 360 or a negative angle, takes the
  // unrotated matrix.
  switch (Rotation) {
    case 90:
      // The box corner (right, bottom) maps to device (0, 0), and width and height swap.
      CTM.SetValues(0, -sy, sx, 0, -sx * r.bottom, sy * r.right);
      PageWidth = height * sx;
      PageHeight = width * sy;
      break;
    case 180:
      CTM.SetValues(-sx, 0, 0, -sy, sx * r.right, sy * r.top);
      PageWidth = width * sx;
      PageHeight = height * sy;
      break;
    case 270:
      CTM.SetValues(0, sy, -sx, 0, sx * r.top, -sy * r.left);
      PageWidth = height * sx;
      PageHeight = width * sy;
      break;
    default:
      // For box (0, 0, 612, 792) at 72 dpi the CTM is the identity and the page is 612 by 792;
      // with left 10 the translation -10 puts the box's left edge at x 0.
      CTM.SetValues(sx, 0, 0, sy, -sx * r.left, -sy * r.bottom);
      PageWidth = width * sx;
      PageHeight = height * sy;
      break;
  }
}

// Rotation is set to 0, not copied. The path, owned spaces, parent, save depth, last-glyph fields
// and DroppedSaves keep their defaults, so the copy has an empty path, borrows both colour spaces
// and has no parent.
TovPDState::TovPDState(const TovPDState& other)
    : TovObject(),
      LineJoin(other.LineJoin),
      DashCount(other.DashCount),
      DashPhase(other.DashPhase),
      LineWidth(other.LineWidth),
      LineCap(other.LineCap),
      MiterLimit(other.MiterLimit),
      FillAlpha(other.FillAlpha),
      Flatness(other.Flatness),
      ResolutionY(other.ResolutionY),
      ResolutionX(other.ResolutionX),
      PageWidth(other.PageWidth),
      PageHeight(other.PageHeight),
      PageRect(other.PageRect),
      LineX(other.LineX),
      LineY(other.LineY),
      CurrentX(other.CurrentX),
      CurrentY(other.CurrentY),
      CTM(other.CTM),
      TextMatrix(other.TextMatrix),
      FontSize(other.FontSize),
      Font(other.Font),
      WordSpacing(other.WordSpacing),
      CharSpacing(other.CharSpacing),
      HorizontalScaling(other.HorizontalScaling),
      RenderMode(other.RenderMode),
      Leading(other.Leading),
      StrokeAlpha(other.StrokeAlpha),
      FillColor(other.FillColor),
      StrokeColor(other.StrokeColor),
      Rise(other.Rise),
      Rotation(0),
      PageNumber(other.PageNumber),
      fillColorSpace_(other.fillColorSpace_),
      strokeColorSpace_(other.strokeColorSpace_),
      dashArray_(other.dashArray_) {}

std::unique_ptr<TovPDState> TovPDState::Clone() const { return std::unique_ptr<TovPDState>(new TovPDState(*this)); }

std::unique_ptr<TovPDState> TovPDState::Save(std::unique_ptr<TovPDState> current) {
  // The clone's path is fresh; it is swapped for the current path, so drawing continues on the top
  // copy while the saved state keeps an empty one.
  auto copy = current->Clone();
  // Q hands the inner path back, so the saved state need not keep its own.
  copy->Path = std::move(current->Path);
  current->NewPath();
  // saveDepth_ counts the states below, so the first q gives 1.
  copy->saveDepth_ = current->saveDepth_ + 1;
  copy->parent_ = std::move(current);
  return copy;
}

std::unique_ptr<TovPDState> TovPDState::Restore(std::unique_ptr<TovPDState> current) {
  // With no saved state below, Q changes nothing.
  if (!current->parent_) return current;
  std::unique_ptr<TovPDState> parent = std::move(current->parent_);
  // Only the path, current point and line origin survive the restore; every other value reverts.
  // current is destroyed on return, and its parent_ is already empty.
  parent->Path = std::move(current->Path);
  parent->CurrentX = current->CurrentX;
  parent->CurrentY = current->CurrentY;
  parent->LineX = current->LineX;
  parent->LineY = current->LineY;
  return parent;
}

void TovPDState::MoveTo(double x, double y) {
  Path->MoveTo(x, y);
  CurrentX = x;
  CurrentY = y;
}

void TovPDState::LineTo(double x, double y) {
  Path->LineTo(x, y);
  CurrentX = x;
  CurrentY = y;
}

void TovPDState::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Path->CurveTo(x1, y1, x2, y2, x3, y3);
  CurrentX = x3;
  CurrentY = y3;
}

void TovPDState::ClosePath() {
  Path->Close();
  // After closing, the current point is the last point the path reports.
  CurrentX = Path->GetLastX();
  CurrentY = Path->GetLastY();
}

void TovPDState::NewPath() { Path = std::make_unique<TovPDPath>(); }

void TovPDState::ConcatMatrix(const TovPDMatrix& m) {
  const TovPDMatrix c = CTM;
  // Row-vector product m × CTM; with CTM scale 2 (a = d = 2) and m a translation e = 10, the new e
  // is 10 × 2 = 20.
  CTM.SetValues(LimitMatrixValue(m.a * c.a + m.b * c.c), LimitMatrixValue(m.a * c.b + m.b * c.d),
                LimitMatrixValue(m.c * c.a + m.d * c.c), LimitMatrixValue(m.c * c.b + m.d * c.d),
                LimitMatrixValue(m.e * c.a + m.f * c.c + c.e), LimitMatrixValue(m.e * c.b + m.f * c.d + c.f));
}

void TovPDState::SetTextPosition(double x, double y) {
  // Sets both the line origin and the current point, while the two methods below move only the
  // current point.
  LineX = CurrentX = x;
  LineY = CurrentY = y;
}

void TovPDState::AdvanceTextPosition(double dx, double dy) {
  CurrentX += dx;
  CurrentY += dy;
}

void TovPDState::AdjustTextPosition(double dx, double dy) {
  CurrentX += dx;
  CurrentY += dy;
}

void TovPDState::TransformByTextMatrix(double& dx, double& dy) const {
  double x = dx, y = dy;
  // Leaves out e and f because the inputs are displacements, not points.
  dx = TextMatrix.a * x + TextMatrix.c * y;
  dy = TextMatrix.b * x + TextMatrix.d * y;
}

double TovPDState::GetTransformedFontSize() const {
  // The length of the text-space vector (0, FontSize) through the text matrix and the CTM; with an
  // identity text matrix, FontSize 12 and a CTM scale of 2, it is 24.
  double x = TextMatrix.c * FontSize, y = TextMatrix.d * FontSize;
  double X = CTM.a * x + CTM.c * y, Y = CTM.b * x + CTM.d * y;
  return std::sqrt(X * X + Y * Y);
}

void TovPDState::GetFillRGB(TovPDColor& rgb) const {
  // Without a fill space, the first three components are taken as RGB unchanged.
  if (fillColorSpace_) {
    fillColorSpace_->GetRGB(FillColor, rgb);
  } else {
    for (int i = 0; i < 3; ++i) rgb[i] = FillColor[i];
  }
}

void TovPDState::SetDash(TovDashArray array, int32_t count, double phase) {
  // Clamps count to [0, array.size()]: for 4 entries, count 6 gives 4 and count -1 gives 0.
  count = std::max(0, std::min(count, static_cast<int32_t>(array.size())));
  array.resize(static_cast<size_t>(count));
  // Each call makes a new shared array, so states saved earlier keep the one they had.
  dashArray_ = std::make_shared<const TovDashArray>(std::move(array));
  DashCount = count;
  DashPhase = phase;
}

void TovPDState::SetFillColorSpace(std::unique_ptr<TovPDColorSpace> space) {
  // The pointer is taken before ownership moves; assigning to ownedFill_ frees any space owned
  // before.
  fillColorSpace_ = space.get();
  ownedFill_ = std::move(space);
}

void TovPDState::SetFillColorSpace(TovPDColorSpace* borrowed) {
  // Drops any owned space; the borrowed space has to outlive its use by this state.
  ownedFill_.reset();
  fillColorSpace_ = borrowed;
}

void TovPDState::SetStrokeColorSpace(std::unique_ptr<TovPDColorSpace> space) {
  strokeColorSpace_ = space.get();
  ownedStroke_ = std::move(space);
}

void TovPDState::SetStrokeColorSpace(TovPDColorSpace* borrowed) {
  ownedStroke_.reset();
  strokeColorSpace_ = borrowed;
}

}  // namespace orv
