/*
 * Holds the painter's content text and graphics state. Reset restores the defaults, clears the
 * text and font, marks every flag as still to write, then reports the change through OnChange.
 */
#include "PdxPainter.h"

#include "PdxExtra.h"
#include "PdxFont.h"

namespace orv::pdx {

TPDFPainter::TPDFPainter(TPDFPageTree* pageTree) : PageTree(pageTree) { Reset(); }

void TPDFPainter::Reset() {
  ResetGraphicsState();
  Font = nullptr;
  FontSize = 0;
  FontSizeSixteenth = 0;
  FontAscentSize = 0;
  FontDescentSize = 0;
  FontSelector.clear();
  content_.clear();
  ResetFlags();
  ChangeSuppressed = false;
  // ChangeSuppressed is cleared just before, so this notification reaches OnChange whenever one is
  // set.
  NotifyChange();
}

void TPDFPainter::ResetGraphicsState() {
  FillColorText = "0 0 0 rg";
  SecondFillColorText = "1 1 1 rg";
  StrokeColorText = "0 0 0 RG";
  LineWidthText = "1 w";
  DashText = "[] 0 d";
  HorizontalScalingText = "100 Tz";
  RiseText = "0 Ts";
  SpacingText = "0 Tw 0 Tc";
  GreyFillText = "0.5 0.5 0.5 rg";
  SecondStrokeColorText = "0 0 0 RG";
  HorizontalScaling = 100;
  Rise = 0;
  WordSpacing = 0;
  CharSpacing = 0;
}

void TPDFPainter::ResetFlags() { flags_.fill(true); }

void TPDFPainter::WriteText(std::string_view text, char terminator) {
  content_ += text;
  if (terminator != '\0') content_ += terminator;
}

void TPDFPainter::SetText(std::string_view text) {
  content_ = text;
  // The blank keeps the first appended operator apart from the loaded text.
  if (!content_.empty() && content_.back() != ' ') content_ += ' ';
}

std::string TPDFPainter::GetText() const {
  if (!content_.empty() && content_.back() == '\n') return content_;
  return content_ + '\n';
}

std::string TPDFPainter::AppendNumber(double x) const { return FormatPDFNumber(x, PrecisionDigits) + " "; }

void TPDFPainter::SetFont(TPDFFont* font, double size) {
  if (size <= 0) size = 1;
  Font = font;
  FontSize = size;
  // One sixteenth of the size: 12 gives 0.75.
  FontSizeSixteenth = size * 6.25 / 100;
  FontAscentSize = 0;
  FontDescentSize = 0;
  // Example: resource name F1 gives "/F1 ", then the formatted size and a blank, then "Tf".
  FontSelector = "/" + (font ? font->ResourceName : std::string()) + " " + AppendNumber(size) + "Tf";
  for (TPainterFlag flag : {TPainterFlag::Font, TPainterFlag::HorizontalScaling, TPainterFlag::Spacing})
    flags_[static_cast<size_t>(flag)] = true;
}

void TPDFPainter::NotifyChange() {
  if (!ChangeSuppressed && OnChange) OnChange(*this);
}

}  // namespace orv::pdx
