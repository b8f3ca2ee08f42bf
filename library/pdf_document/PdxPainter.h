#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "PdxExtra.h"

namespace orv::pdx {

class TPDFFont;
class TPDFPageTree;

// State of the painter that is still to be written into the content.
enum class TPainterFlag : uint8_t {
  FillColor,
  SecondFillColor,
  StrokeColor,
  LineWidth,
  Dash,
  HorizontalScaling,
  Rise,
  Spacing,
  Font,
  SecondStrokeColor,
  Count,
};

// Content-stream operators for the selected page, collected as text with a
// default graphics state and the current font.
class TPDFPainter {
 public:
  explicit TPDFPainter(TPDFPageTree* pageTree);

  void Reset();
  void ResetGraphicsState();
  void ResetFlags();
  // Text, then the terminator unless it is NUL.
  void WriteText(std::string_view text, char terminator);
  // A non-empty text gets a closing blank when it lacks one.
  void SetText(std::string_view text);
  // Always ends with LF.
  std::string GetText() const;
  std::string AppendNumber(double x) const;
  // A size not above 0 becomes 1.
  void SetFont(TPDFFont* font, double size);
  void NotifyChange();
  bool Flag(TPainterFlag flag) const { return flags_[static_cast<size_t>(flag)]; }

  TPDFPageTree* PageTree;
  std::function<void(TPDFPainter& sender)> OnChange;
  bool ChangeSuppressed = false;
  TPDFFont* Font = nullptr;
  double FontSize = 0;
  double FontSizeSixteenth = 0;
  // Cleared with the font.
  double FontAscentSize = 0;
  double FontDescentSize = 0;
  std::string FontSelector;
  std::string FillColorText;
  std::string SecondFillColorText;
  std::string StrokeColorText;
  std::string LineWidthText;
  std::string DashText;
  std::string HorizontalScalingText;
  std::string RiseText;
  std::string SpacingText;
  std::string GreyFillText;
  std::string SecondStrokeColorText;
  double HorizontalScaling = 100;
  double Rise = 0;
  double WordSpacing = 0;
  double CharSpacing = 0;
  int32_t PrecisionDigits = 4;
  // Further state for writing content, at its starting values; the
  // application writes no content.
  double TextLeading = 0;
  double Flatness = 1.0;
  double MiterLimit = 10.0;
  bool InTextObject = false;
  TPdxStringList Names;

 private:
  std::string content_;
  std::array<bool, static_cast<size_t>(TPainterFlag::Count)> flags_{};
};

}  // namespace orv::pdx
