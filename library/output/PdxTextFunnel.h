#pragma once

#include <span>
#include <string>
#include <vector>

#include "PdxGenericCanvas.h"

namespace orv::pdx {

struct TPDFTextFunnelPoint {
  double X = 0;
  double Y = 0;
};

// One piece of a page's text: runs that continue each other on a line.
struct TPDFTextFunnelBlock {
  TPDFTextFunnelPoint A;  // start, bottom of the box (device units)
  TPDFTextFunnelPoint B;  // end, bottom
  TPDFTextFunnelPoint C;  // end, top
  TPDFTextFunnelPoint D;  // start, top
  std::u16string Text;
  // One device-unit advance per character of Text, inserted blanks included.
  std::vector<double> Advances;
  std::string FontName;
  // The run matrix's first four coefficients: text turned or scaled
  // differently never joins.
  std::string MatrixKey;
  std::string ColorText;
  double FontSize = 0;  // device units, of the block's first run
};

// Collects a page's text for the text-extraction output, run by run, joining
// runs on one line into blocks. Used by the rendering thread only. As the
// renderer's page device it draws nothing and reads no image.
class TPDFTextFunnel : public TPDFPathlessCanvas {
 public:
  void Clear() { Blocks.clear(); }
  void SetJoinFlag(bool value) { JoinFlag = value; }

  // One run of shown text. matrix maps glyph space to device space; left and
  // width give the run's horizontal extent, bottom and height its vertical
  // one, in glyph space; advances are in glyph space, one per character;
  // fontSize is in device units.
  void AddRun(const TPdxMatrix& matrix, const std::u16string& text, std::span<const double> advances, double height,
              double width, double bottom, double left, double fontSize, const std::string& fontName,
              const std::string& colorText);

  void BeginUserPage(double, double, double, double) override { Clear(); }
  TPdxImageUse ImageUse() const override { return TPdxImageUse::Ignore; }
  bool CollectsText() const override { return true; }
  bool SeparatesAtBlanks() const override { return SpaceOption; }
  bool ColorsRunsInCMYK() const override { return CMYKOption; }
  void JoinNextRun(bool join) override { SetJoinFlag(join); }
  void AddTextRun(const TPdxMatrix& matrix, const std::u16string& text, std::span<const double> advances,
                  double height, double width, double bottom, double left, double fontSize,
                  const std::string& fontName, const std::string& colorText) override {
    AddRun(matrix, text, advances, height, width, bottom, left, fontSize, fontName, colorText);
  }

  std::vector<TPDFTextFunnelBlock> Blocks;
  // A gap wide enough for a blank starts a new block instead.
  bool SpaceOption = false;
  // Cleared, the next run starts a new block; every run sets it again.
  bool JoinFlag = true;
  double GapFactor = 0.7;
  bool IgnoreFont = false;
  bool IgnoreColor = false;
  bool IgnoreMatrix = false;
  // Runs whose start lies outside the rectangle (edges included) are dropped.
  bool ClipEnabled = false;
  double ClipLeft = 0, ClipTop = 0, ClipRight = 0, ClipBottom = 0;
  // Read by the renderer when it forms a run's colour text.
  bool CMYKOption = false;

 private:
  struct TRun;
  bool Matches(const TPDFTextFunnelBlock& block, const TRun& run) const;
  TPDFTextFunnelBlock* FindContinuation(const TRun& run);
  TPDFTextFunnelBlock* FindGapJoin(const TRun& run, double& gap);
  static void Append(TPDFTextFunnelBlock& block, const TRun& run);
};

}  // namespace orv::pdx
