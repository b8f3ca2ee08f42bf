/*
 * Feeds a formatter character by character over a recording writer. The constructor installs a
 * fixed-width measurer and sets up a custom page in points before BeginDoc. The destructor puts
 * the earlier measurer back, and Finish closes the page and the document.
 */
#include "PageScript.h"

#include "Bitmap.h"
#include "CodePage1252.h"

namespace orvtest {

using namespace orv;

PageScript::PageScript(TovFormattingMode mode)
    : savedMeasurer_(SetTextMeasurer(std::make_shared<TFixedWidthMeasurer>(0.5))) {
  formatter.SetFormattingMode(mode);
  formatter.SetMeasurementUnit(TovMeasurementUnit::muPoints);
  TovPageSettings& settings = formatter.GetPageSettings();
  settings.SetPaperSize(TovPaperSize::Custom);
  settings.SetWidth(kPageWidth);
  settings.SetHeight(kPageHeight);
  formatter.BeginDoc();
}

PageScript::~PageScript() { SetTextMeasurer(savedMeasurer_); }

TFont PageScript::Font(const std::string& name, int size, TFontStyles style, TColor color) {
  return {.Name = name, .Size = size, .Color = color, .Style = style};
}

double PageScript::Text(double x, double baseline, std::string_view utf8, const TFont& font, Options options) {
  double advance = options.advance >= 0 ? options.advance : font.Size / 2.0;
  double height = options.boxHeight >= 0 ? options.boxHeight : font.Size;
  std::u16string text = cp1252::FromUtf8(utf8);
  for (size_t i = 0; i < text.size(); ++i) {
    TovRect box = MakeRect(x, baseline - height, x + advance, baseline);
    bool first = i == 0;
    // The y passed is measured from the page bottom, so baseline 100 becomes 700. Only the first
    // character takes continuesOperator; every later one always continues.
    formatter.PlaceChar(font, box, x, kPageHeight - baseline, advance, first ? options.continuesOperator : true,
                        !first, text[i], options.charSpacing);
    x += advance + options.charSpacing;
  }
  return x;
}

void PageScript::Picture(double left, double top, double right, double bottom) {
  TBitmap bitmap(10, 10);
  formatter.StretchDrawImage(MakeRect(left, top, right, bottom), bitmap);
}

void PageScript::Finish() {
  formatter.EndPage();
  formatter.EndDoc();
}

}  // namespace orvtest
