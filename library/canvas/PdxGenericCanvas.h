#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orv {
class TGraphic;
}

namespace orv::pdx {

// Six doubles a b c d e f mapping (x, y) to (a·x + c·y + e, b·x + d·y + f).
using TPdxMatrix = std::array<double, 6>;

// The drawing target of the renderer and the glyph rasterizers. Coordinates
// are in the canvas's output space. No operation throws.
class TPDFGenericCanvas {
 public:
  virtual ~TPDFGenericCanvas() = default;

  virtual void BeginPath() = 0;
  virtual void MoveTo(double x, double y) = 0;
  virtual void LineTo(double x, double y) = 0;
  virtual void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) = 0;
  // Quadratic segment with control point (x1, y1) to (x2, y2).
  virtual void QuadCurveTo(double x1, double y1, double x2, double y2) = 0;
  virtual void ClosePath() = 0;
  virtual void Stroke() = 0;
  virtual void Fill() = 0;
  virtual void FillAndStroke() = 0;
  // The graphic onto the parallelogram of its upper-left, upper-right and
  // lower-left corners.
  virtual void DrawImage(const TGraphic& graphic, double x1, double y1, double x2, double y2, double x3,
                         double y3) = 0;

 protected:
  TPDFGenericCanvas() = default;
};

// A path recorded once (a glyph outline) and replayed through a matrix.
class TPDFGenericShape {
 public:
  enum class TCommandKind : uint8_t {
    BeginPath,
    MoveTo,
    LineTo,
    CurveTo,
    QuadCurveTo,
    ClosePath,
    Stroke,
    Fill,
    FillAndStroke
  };
  struct TCommand {
    TCommandKind Kind;
    std::array<double, 6> Values;
  };

  TPDFGenericShape();

  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void QuadCurveTo(double x1, double y1, double x2, double y2);
  void ClosePath();

  const std::vector<TCommand>& Commands() const { return commands_; }

 private:
  void Add(TCommandKind kind, std::array<double, 6> values = {});

  std::vector<TCommand> commands_;
};

// The two cubic control points of the quadratic segment from (x0, y0) with
// control point (x1, y1) to (x2, y2).
std::array<double, 4> CubicControls(double x0, double y0, double x1, double y1, double x2, double y2);

// Replays every command of the shape on the canvas, each point through the
// matrix.
void DrawShape(TPDFGenericCanvas& canvas, const TPDFGenericShape& shape, const TPdxMatrix& matrix);

}  // namespace orv::pdx
