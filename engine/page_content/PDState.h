#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "PDColorSpace.h"
#include "PDMatrix.h"
#include "PDPath.h"

namespace orv {

class TovPDFont;

using TovDashArray = std::vector<float>;

// A page box in default user space: left, bottom, right, top.
struct TovPDPageRect {
  double left = 0, bottom = 0, right = 850, top = 1191;
};

// The graphics and text state handed with every device call. States form the
// q/Q save stack: a saved copy owns the state below it. Colour spaces are
// owned or borrowed (from the resources, or from the state a copy was made of).
// A save copies neither the current path, which is no part of the graphics
// state, nor the dash array, which copies share: a page's cost follows its
// size however often it saves.
class TovPDState : public TovObject {
 public:
  TovPDState(int32_t rotation, double resolutionX, double resolutionY, std::optional<TovPDPageRect> pageRect);
  ~TovPDState() override;

  // An equal state without a parent and without a path that borrows the
  // colour spaces.
  std::unique_ptr<TovPDState> Clone() const;
  // q: a copy of current on top of it, which takes the current path over.
  static std::unique_ptr<TovPDState> Save(std::unique_ptr<TovPDState> current);
  // Q: the saved state again, keeping the inner path, current point and line
  // origin; current itself when nothing was saved.
  static std::unique_ptr<TovPDState> Restore(std::unique_ptr<TovPDState> current);
  // States saved below this one.
  int SaveDepth() const { return saveDepth_; }

  // Path operators; each keeps the current point in step.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void ClosePath();
  void NewPath();
  bool HasPath() const { return Path->HasPath(); }
  bool HasSubPaths() const { return Path->HasSubPaths(); }

  // cm: the new CTM is matrix × CTM, each value limited to ±1e10.
  void ConcatMatrix(const TovPDMatrix& matrix);
  void SetTextPosition(double x, double y);
  void AdvanceTextPosition(double dx, double dy);
  void AdjustTextPosition(double dx, double dy);
  // (dx, dy) through the text matrix without its translation.
  void TransformByTextMatrix(double& dx, double& dy) const;
  double GetTransformedFontSize() const;
  void GetFillRGB(TovPDColor& rgb) const;

  // The first count entries of array (all when it has fewer).
  void SetDash(TovDashArray array, int32_t count, double phase);
  const TovDashArray& GetDashArray() const { return *dashArray_; }
  void SetFillColor(const TovPDColor& components) { FillColor = components; }
  void SetStrokeColor(const TovPDColor& components) { StrokeColor = components; }
  void SetFillColorSpace(std::unique_ptr<TovPDColorSpace> space);
  void SetFillColorSpace(TovPDColorSpace* borrowed);
  void SetStrokeColorSpace(std::unique_ptr<TovPDColorSpace> space);
  void SetStrokeColorSpace(TovPDColorSpace* borrowed);
  TovPDColorSpace* GetFillColorSpace() const { return fillColorSpace_; }
  TovPDColorSpace* GetStrokeColorSpace() const { return strokeColorSpace_; }
  bool OwnsFillColorSpace() const { return ownedFill_ != nullptr; }
  bool OwnsStrokeColorSpace() const { return ownedStroke_ != nullptr; }
  const TovPDState* GetParent() const { return parent_.get(); }

  std::unique_ptr<TovPDPath> Path = std::make_unique<TovPDPath>();
  int32_t LineJoin = 0;
  int32_t DashCount = 0;
  double DashPhase = 0;
  double LineWidth = 1.0;
  int32_t LineCap = 0;
  double MiterLimit = 10.0;
  double FillAlpha = 1.0;
  double Flatness = 1.0;
  double ResolutionY;
  double ResolutionX;
  double PageWidth = 0;
  double PageHeight = 0;
  TovPDPageRect PageRect;
  double LineX = 0, LineY = 0;
  double CurrentX = 0, CurrentY = 0;
  TovPDMatrix CTM;
  TovPDMatrix TextMatrix;
  double FontSize = 0;
  TovPDFont* Font = nullptr;  // belongs to the resources
  double WordSpacing = 0;
  double CharSpacing = 0;
  // The last glyph's advance along its line (down a column written vertically).
  double LastGlyphWidth = 0;
  // Where the last glyph's horizontal origin stands from the pen, in text
  // space: away from it only in vertical writing, where the pen is the
  // vertical origin (ISO 32000-1, 9.7.4.3).
  double LastGlyphOriginX = 0;
  double LastGlyphOriginY = 0;
  double HorizontalScaling = 1.0;
  double RenderMode = 0;
  double Leading = 0;
  double StrokeAlpha = 1.0;
  TovPDColor FillColor{};
  TovPDColor StrokeColor{};
  double Rise = 0;
  int32_t Rotation;
  int32_t PageNumber = 0;
  // q past the depth limit, each waiting for its Q.
  int64_t DroppedSaves = 0;

 private:
  TovPDState(const TovPDState& other);
  void SetBaseMatrix();

  TovPDColorSpace* fillColorSpace_ = nullptr;
  TovPDColorSpace* strokeColorSpace_ = nullptr;
  std::unique_ptr<TovPDColorSpace> ownedFill_;
  std::unique_ptr<TovPDColorSpace> ownedStroke_;
  std::unique_ptr<TovPDState> parent_;
  // Never changed once set, so saved copies share it.
  std::shared_ptr<const TovDashArray> dashArray_ = std::make_shared<const TovDashArray>();
  int saveDepth_ = 0;
};

}  // namespace orv
