#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "RecordingWriter.h"
#include "ScreenGuard.h"
#include "TextMeasure.h"
#include "ovFormatter.h"

namespace orvtest {

// Drives a formatter the way the content extractor does, one PlaceChar per
// character, over a recording writer. The screen runs at 72 pixels per inch
// (a pixel is a point) and every character of a font of size s measures
// s / 2 wide and s tall, so positions in a script are easy to predict. The
// page is 600 × 800 points; baselines are given from the page top.
class PageScript {
 public:
  static constexpr double kPageWidth = 600;
  static constexpr double kPageHeight = 800;

  explicit PageScript(orv::TovFormattingMode mode = orv::TovFormattingMode::fmFormatted);
  ~PageScript();

  static orv::TFont Font(const std::string& name = "Arial", int size = 10, orv::TFontStyles style = 0,
                         orv::TColor color = orv::clBlack);

  struct Options {
    bool continuesOperator = false;  // the first character continues the previous operator
    double advance = -1;             // per character; -1: half the font size
    double boxHeight = -1;           // glyph box height; -1: the font size
    double charSpacing = 0;          // added after each character, as Tc does
  };

  // One show string: its characters from x on, advancing by the advance.
  // Answers the x after the last character.
  double Text(double x, double baseline, std::string_view utf8, const orv::TFont& font, Options options);
  double Text(double x, double baseline, std::string_view utf8, const orv::TFont& font = Font()) {
    return Text(x, baseline, utf8, font, Options{});
  }
  // A picture of 10 × 10 pixels stretched over the rectangle.
  void Picture(double left, double top, double right, double bottom);
  // EndPage, then EndDoc.
  void Finish();


  RecordingWriter writer;
  orv::TovFormatter formatter{writer};

 private:
  ScreenGuard screen_{72};
  std::shared_ptr<orv::TTextMeasurer> savedMeasurer_;
};

}  // namespace orvtest
