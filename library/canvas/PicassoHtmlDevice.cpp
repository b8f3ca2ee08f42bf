/*
 * Writes an HTML page whose script replays the drawing calls on a 2D canvas context. The
 * constructor writes the script's opening at once. Each path call appends one statement, with
 * numbers rounded to 3 decimals. Paint sets colours and line width, then fills or strokes.
 * FinishPage must come last: it closes the script and writes the canvas element at the given size.
 */
#include "PicassoHtmlDevice.h"

#include <cstdio>

#include "PdfSyntax.h"
#include "Streams.h"

namespace orv::pdx {

namespace {

constexpr int kHtmlDecimals = 3;

// Bytes at shifts 0, 8 and 16 become red, green and blue. The 8-byte buffer holds '#', six hex
// digits and the terminator.
std::string HtmlColor(int32_t color) {
  using picasso::Channel;
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Channel(color, 0), Channel(color, 8), Channel(color, 16));
  return text;
}

// Comma-separated, as a JavaScript argument list, with no trailing comma.
std::string HtmlNumbers(std::initializer_list<double> values) {
  std::string text;
  for (const double v : values) {
    if (!text.empty()) text += ',';
    text += FormatPDFNumber(v, kHtmlDecimals);
  }
  return text;
}

}  // namespace

TPicassoHtmlDevice::TPicassoHtmlDevice(const TPicassoState& state, TStream& stream)
    : TPicassoDevice(state), stream_(stream) {
  // The body's onload written by FinishPage calls the function opened here.
  Write(
      "<!DOCTYPE html><html><head><script type=\"text/javascript\">\r\n"
      "function DirarAVIDivuvevDraw() {\r\n"
      "  var canvas = document.getElementById(\"PdxCanvas\");\r\n"
      "  if (canvas.getContext) {\r\n"
      "    var ctx = canvas.getContext(\"2d\");\r\n");
}

void TPicassoHtmlDevice::FinishPage(int width, int height) {
  Write("  }\r\n}\r\n</script>\r\n</head><body onload=\"DirarAVIDivuvevDraw()\">\r\n<canvas id=\"PdxCanvas\" width=\"" +
        std::to_string(width) + "\" height=\"" + std::to_string(height) + "\"></canvas>\r\n</body></html>");
}

void TPicassoHtmlDevice::Write(const std::string& text) {
  stream_.Write(text.data(), static_cast<int32_t>(text.size()));
}

void TPicassoHtmlDevice::BeginPath() { Write("ctx.beginPath();"); }
void TPicassoHtmlDevice::MoveTo(double x, double y) { Write("ctx.moveTo(" + HtmlNumbers({x, y}) + ");"); }
void TPicassoHtmlDevice::LineTo(double x, double y) { Write("ctx.lineTo(" + HtmlNumbers({x, y}) + ");"); }
void TPicassoHtmlDevice::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Write("ctx.bezierCurveTo(" + HtmlNumbers({x1, y1, x2, y2, x3, y3}) + ");");
}
void TPicassoHtmlDevice::QuadCurveTo(double x1, double y1, double x2, double y2) {
  Write("ctx.quadraticCurveTo(" + HtmlNumbers({x1, y1, x2, y2}) + ");");
}
void TPicassoHtmlDevice::ClosePath() { Write("ctx.closePath();"); }

// Only colours and line width are written. Fill comes before stroke so the stroke lies on top.
void TPicassoHtmlDevice::Paint(TPicassoPaint paint) {
  if (PaintsFill(paint)) Write("ctx.fillStyle = \"" + HtmlColor(state_.FillColor) + "\";ctx.fill();");
  if (PaintsStroke(paint)) {
    Write("ctx.lineWidth = " + HtmlNumbers({state_.LineWidth}) + ";ctx.strokeStyle = \"" +
          HtmlColor(state_.StrokeColor) + "\";ctx.stroke();");
  }
}

}  // namespace orv::pdx
