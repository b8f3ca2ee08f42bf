#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
class TBitmap;
class TGraphic;
}  // namespace orv

namespace orv::pdx {

// Six doubles a b c d e f mapping (x, y) to (a·x + c·y + e, b·x + d·y + f).
using TPdxMatrix = std::array<double, 6>;

// What a page device makes of an image: decoded and drawn at its output
// size, decoded whole and handed over as bitmaps (DrawUserImage), kept as
// its encoded data, or not read at all.
enum class TPdxImageUse : uint8_t { Draw, Bitmap, Encoded, Ignore };

// One painting of the path in user space, with the colours' text.
struct TPdxUserPaint {
  bool Fills = false;
  bool Strokes = false;
  bool EvenOdd = false;
  bool Closes = false;
  bool Visible = true;
  std::string_view FillColorText;
  std::string_view StrokeColorText;
};

// The drawing target of the renderer and the glyph rasterizers. Coordinates
// are in the canvas's output space. No operation throws.
//
// A page device beyond the picture canvas (a writer that keeps the page's
// user space, a text collector) takes the calls after the path operations;
// each does nothing unless the device overrides it, so the renderer makes
// them whatever the device. Their names differ from the picture canvas's
// own setters, which a same-named virtual would silently override.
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
  // The short cubic forms: the first control point at the current point,
  // or the second at the end point. Every point is given.
  virtual void CurveToFromCurrent(double x1, double y1, double x2, double y2, double x3, double y3) {
    CurveTo(x1, y1, x2, y2, x3, y3);
  }
  virtual void CurveToAtEnd(double x1, double y1, double x2, double y2, double x3, double y3) {
    CurveTo(x1, y1, x2, y2, x3, y3);
  }

  // The page's bounds in user space, and its end.
  virtual void BeginUserPage(double, double, double, double) {}
  virtual void EndUserPage() {}
  // Set: the device is handed the content's matrices, and the renderer
  // keeps its own matrix at the page's.
  virtual bool KeepsUserSpace() const { return false; }
  virtual void ConcatUserMatrix(const TPdxMatrix&) {}
  // The matrices handed over, as the saves and restores since the page
  // began leave them.
  virtual TPdxMatrix UserMatrix() const { return {1, 0, 0, 1, 0, 0}; }
  virtual void SaveUserState() {}
  virtual void RestoreUserState() {}
  virtual void UserLineWidth(double) {}
  virtual void UserLineCap(int) {}
  virtual void UserLineJoin(int) {}
  virtual void UserMiterLimit(double) {}
  // The path clips at once and stays for the painting that follows.
  virtual void ClipUserPath(bool) {}
  virtual void PaintUserPath(const TPdxUserPaint&) {}
  // The text of a device colour of one, three or four components; empty
  // when the device writes no colours.
  virtual std::string DeviceColorText(std::span<const double>) const { return {}; }
  virtual TPdxImageUse ImageUse() const { return TPdxImageUse::Draw; }
  // An image into the unit square of the matrices handed over; the mask,
  // when given, is white where the image shows.
  virtual void DrawUserImage(const TBitmap&, TBitmap*, const std::string&) {}

  // Set: the shown text is handed over run by run (AddTextRun).
  virtual bool CollectsText() const { return false; }
  // A blank between runs separates them instead of joining them.
  virtual bool SeparatesAtBlanks() const { return false; }
  // A run's colour text gives a CMYK fill's four inks.
  virtual bool ColorsRunsInCMYK() const { return false; }
  // Cleared, the next run starts apart.
  virtual void JoinNextRun(bool) {}
  // Matrix, text, advances, height, width, bottom, left, font size, font
  // name and colour text: the matrix maps glyph space to the device's; the
  // extents and advances are in glyph space, the font size in device units.
  virtual void AddTextRun(const TPdxMatrix&, const std::u16string&, std::span<const double>, double, double, double,
                          double, double, const std::string&, const std::string&) {}

 protected:
  TPDFGenericCanvas() = default;
};

// A page device that draws no path: the text and image-list outputs.
class TPDFPathlessCanvas : public TPDFGenericCanvas {
 public:
  void BeginPath() override {}
  void MoveTo(double, double) override {}
  void LineTo(double, double) override {}
  void CurveTo(double, double, double, double, double, double) override {}
  void QuadCurveTo(double, double, double, double) override {}
  void ClosePath() override {}
  void Stroke() override {}
  void Fill() override {}
  void FillAndStroke() override {}
  void DrawImage(const TGraphic&, double, double, double, double, double, double) override {}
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
