#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PdxExtra.h"
#include "PdxGenericCanvas.h"

namespace orv {
class TBitmap;
class TStream;
}  // namespace orv

namespace orv::pdx {

// A rendered page as Encapsulated PostScript text, line by line. Path
// coordinates are PDF user space; the content's matrices are written as
// concatenations. No operation throws but on a full memory.
class TPDFEPSExport : public TPDFGenericCanvas {
 public:
  void BeginDocument(double x1, double y1, double x2, double y2);
  // The custom colours' comments and the end-of-file line.
  void EndDocument();
  // Every line followed by CR LF.
  void SaveToStream(TStream& stream) const;
  const TPdxStringList& Lines() const { return lines_; }

  // Appends the line without one trailing blank.
  void WriteLine(std::string_view text);
  void SaveState();
  void RestoreState();
  // Written only when it differs from the colour in force.
  void SetColor(const std::string& colorText);
  void SetLineWidth(double width);
  void SetLineCap(int cap);
  void SetLineJoin(int join);
  void SetMiterLimit(double limit);
  void ConcatMatrix(const TPdxMatrix& m);

  void NewPath();
  void WriteMoveTo(double x, double y);
  void WriteLineTo(double x, double y);
  void WriteCurveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  // First control point at the current point.
  void WriteCurveToV(double x2, double y2, double x3, double y3);
  // Second control point at the end point.
  void WriteCurveToY(double x1, double y1, double x3, double y3);
  void ClosePathText();
  void FillPath(bool evenOdd);
  void StrokePath();
  // The path stays for the fill or stroke that follows.
  void Clip(bool evenOdd);
  // Fills and strokes one path: the fill runs inside a save and restore,
  // which keeps the path for the stroke.
  void FillThenStroke(bool evenOdd);

  // An image drawn into the unit square of the current matrix, top row at
  // y = 1. The mask, when given, is white where the image shows; its
  // bitmap becomes 24 bits per pixel. The data of a name is written once.
  void WriteImage(const TBitmap& image, TBitmap* mask, const std::string& name);

  void BeginPath() override { NewPath(); }
  void MoveTo(double x, double y) override;
  void LineTo(double x, double y) override;
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) override;
  void QuadCurveTo(double x1, double y1, double x2, double y2) override;
  void ClosePath() override { ClosePathText(); }
  void Stroke() override { StrokePath(); }
  void Fill() override { FillPath(false); }
  void FillAndStroke() override { FillThenStroke(false); }
  void DrawImage(const TGraphic&, double, double, double, double, double, double) override {}
  void CurveToFromCurrent(double, double, double x2, double y2, double x3, double y3) override {
    WriteCurveToV(x2, y2, x3, y3);
  }
  void CurveToAtEnd(double x1, double y1, double, double, double x3, double y3) override {
    WriteCurveToY(x1, y1, x3, y3);
  }

  // As the renderer's page device.
  void BeginUserPage(double x1, double y1, double x2, double y2) override { BeginDocument(x1, y1, x2, y2); }
  void EndUserPage() override { EndDocument(); }
  bool KeepsUserSpace() const override { return true; }
  void ConcatUserMatrix(const TPdxMatrix& m) override { ConcatMatrix(m); }
  TPdxMatrix UserMatrix() const override { return matrix_; }
  void SaveUserState() override { SaveState(); }
  void RestoreUserState() override { RestoreState(); }
  void UserLineWidth(double width) override { SetLineWidth(width); }
  void UserLineCap(int cap) override { SetLineCap(cap); }
  void UserLineJoin(int join) override { SetLineJoin(join); }
  void UserMiterLimit(double limit) override { SetMiterLimit(limit); }
  void ClipUserPath(bool evenOdd) override { Clip(evenOdd); }
  // The side's colour and paint; fill and stroke together fill inside a
  // save and restore so that the stroke still has the path.
  void PaintUserPath(const TPdxUserPaint& paint) override;
  // "setgray", "setrgbcolor" or "setcmykcolor" after the components.
  std::string DeviceColorText(std::span<const double> components) const override;
  TPdxImageUse ImageUse() const override { return TPdxImageUse::Bitmap; }
  void DrawUserImage(const TBitmap& image, TBitmap* mask, const std::string& name) override {
    WriteImage(image, mask, name);
  }

 private:
  void WriteData(std::string_view rows, const std::string& variable);
  void WriteImageDictionary(const std::string& dictionary, int width, int height, int bits,
                            const std::string& source, const std::string& decode);

  // What a restore brings back.
  struct TSavedState {
    std::string Color;
    TPdxMatrix Matrix;
  };
  struct TWrittenImage {
    std::string Name;
    bool Masked = false;
  };

  TPdxStringList lines_;
  std::vector<TWrittenImage> images_;
  std::vector<std::string> customColors_;
  std::vector<TSavedState> saved_;
  std::string lastColor_;
  TPdxMatrix matrix_ = {1, 0, 0, 1, 0, 0};
  double currentX_ = 0;
  double currentY_ = 0;
};

}  // namespace orv::pdx
