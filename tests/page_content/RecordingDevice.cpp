/*
 * Turns each overridden device callback into one text line appended to lines_, so that a test can
 * compare a rendering as a list of strings. Shared formatters give numbers, matrices, byte strings
 * and colours a fixed form. Num prints up to six significant digits, Matrix the six entries a b c
 * d e f, and Hex upper-case byte pairs in angle brackets. The path, state and text callbacks log
 * values read from TovPDState at the moment of the call. SetDefaultMatrix and UpdateAll also
 * forward to the base device.
 */
#include "RecordingDevice.h"

#include <cstdio>

#include "PDColorSpace.h"
#include "PDFont.h"
#include "PDForm.h"
#include "PDImage.h"
#include "PDState.h"

namespace pctest {

using orv::TovPDState;

namespace {

// %.6g keeps at most six significant digits: 1.0/3 prints "0.333333" and 1e7 prints "1e+07".
// Adding 0.0 turns -0.0 into +0.0, so a negated zero logs as "0".
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value + 0.0);  // no "-0"
  return text;
}

// The entries come in a b c d e f order, so the identity matrix logs as "1 0 0 1 0 0".
std::string Matrix(const orv::TovPDMatrix& m) {
  return Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " + Num(m.e) + " " + Num(m.f);
}

// Each byte becomes two upper-case digits, high nibble first: bytes 0x01 0xFF give "<01FF>", and
// an empty string gives "<>".
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "<";
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text + ">";
}

// The kind of a colour space and its components (as many as it has).
std::string Color(const orv::TovPDColorSpace* space, const orv::TovPDColor& components) {
  // A missing space logs "none" and no components.
  if (!space) return "none";
  // The kind is logged as its integer enum value, so reordering that enum changes expected lines.
  std::string text = std::to_string(static_cast<int>(space->GetKind()));
  // Stops at the smaller of the space's component count and kMaxColorComponents, so a space that
  // reports more components than the colour holds is never read past the array.
  for (int32_t i = 0; i < space->GetComponentCount() && i < orv::kMaxColorComponents; ++i)
    text += " " + std::to_string(components[i]);
  return text;
}

}  // namespace

// The two flags are stored in the base device's fields; this class never reads them.
RecordingDevice::RecordingDevice(bool singleChars, bool skipType3Text) {
  SingleChars = singleChars;
  SkipType3Text = skipType3Text;
}

// Every line, the last one included, ends in '\n', so an empty log gives an empty string.
std::string RecordingDevice::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

// Uses the same name rule as Only in PageRunner: the text before the first space must equal call
// exactly.
std::vector<std::string> RecordingDevice::LinesOf(const std::string& call) const {
  std::vector<std::string> found;
  for (const std::string& line : lines_) {
    if (line.substr(0, line.find(' ')) == call) found.push_back(line);
  }
  return found;
}

void RecordingDevice::LogValue(const char* name, double value) { Log(std::string(name) + " " + Num(value)); }

// Logs each subpath in PDF-like operators: its first point as "m", then "c" or "l" for each later
// point according to IsCurvePoint, and "h" when closed. A closed square logs as "Fill m 0 0 l 10 0
// l 10 10 l 0 10 h".
void RecordingDevice::LogPath(const char* name, const TovPDState& state) {
  std::string line = name;
  for (int32_t s = 0; s < state.Path->GetSubPathCount(); ++s) {
    const orv::TovPDSubPath& sub = *state.Path->GetSubPath(s);
    // Reads point 0 without a check, so this assumes no subpath has zero points.
    line += " m " + Num(sub.GetX(0)) + " " + Num(sub.GetY(0));
    for (int32_t p = 1; p < sub.GetPointCount(); ++p)
      line += std::string(sub.IsCurvePoint(p) ? " c " : " l ") + Num(sub.GetX(p)) + " " + Num(sub.GetY(p));
    if (sub.IsClosed()) line += " h";
  }
  Log(line);
}

void RecordingDevice::SetDefaultMatrix(const orv::TovPDMatrix& matrix) {
  // The base call runs first, so the base device takes the matrix before the line is logged.
  TovPDExportDevice::SetDefaultMatrix(matrix);
  Log("SetDefaultMatrix " + Matrix(matrix));
}

// Accepts every page; only rotation and the two resolutions are logged, and the remaining
// arguments are ignored.
bool RecordingDevice::AcceptPage(orv::TovPDPage*, int32_t rotation, double resolutionX, double resolutionY, bool,
                                 bool, double, double, double, double) {
  Log("AcceptPage " + std::to_string(rotation) + " " + Num(resolutionX) + " " + Num(resolutionY));
  return true;
}

void RecordingDevice::StartPage(int32_t pageNumber, TovPDState& state) {
  // The CTM and page size are logged as the state holds them when the page starts.
  Log("StartPage " + std::to_string(pageNumber) + " ctm " + Matrix(state.CTM) + " size " + Num(state.PageWidth) +
      " " + Num(state.PageHeight));
}

void RecordingDevice::EndPage() { Log("EndPage"); }
void RecordingDevice::SaveState(TovPDState&) { Log("SaveState"); }
// The logged CTM is the one in state when the call arrives.
void RecordingDevice::RestoreState(TovPDState& state) { Log("RestoreState ctm " + Matrix(state.CTM)); }

void RecordingDevice::UpdateAll(TovPDState& state) {
  // The line is logged before the base call, so any lines the base's handling produces come after
  // it.
  Log("UpdateAll");
  TovPDExportDevice::UpdateAll(state);
}

void RecordingDevice::UpdateCTM(TovPDState& state, const orv::TovPDMatrix& matrix) {
  // Logs both the matrix applied and the state's CTM as it stands at the call.
  Log("UpdateCTM " + Matrix(matrix) + " ctm " + Matrix(state.CTM));
}

void RecordingDevice::UpdateLineDash(TovPDState& state) {
  std::string line = "UpdateLineDash [";
  // The dash array is written between brackets, followed by the phase: "UpdateLineDash [ 3 1 ] 0";
  // an empty array gives "[ ]".
  for (float dash : state.GetDashArray()) line += " " + Num(dash);
  Log(line + " ] " + Num(state.DashPhase));
}

void RecordingDevice::UpdateFlatness(TovPDState& state) { LogValue("UpdateFlatness", state.Flatness); }
void RecordingDevice::UpdateLineJoin(TovPDState& state) { LogValue("UpdateLineJoin", state.LineJoin); }
void RecordingDevice::UpdateLineCap(TovPDState& state) { LogValue("UpdateLineCap", state.LineCap); }
void RecordingDevice::UpdateMiterLimit(TovPDState& state) { LogValue("UpdateMiterLimit", state.MiterLimit); }
void RecordingDevice::UpdateLineWidth(TovPDState& state) { LogValue("UpdateLineWidth", state.LineWidth); }
void RecordingDevice::UpdateLineReserved(TovPDState&) { Log("UpdateLineReserved"); }

void RecordingDevice::UpdateFillColorSpace(TovPDState& state) {
  const orv::TovPDColorSpace* space = state.GetFillColorSpace();
  // Logs only the space's kind as an integer, or "none" when the state holds no space.
  Log("UpdateFillColorSpace " + (space ? std::to_string(static_cast<int>(space->GetKind())) : std::string("none")));
}

void RecordingDevice::UpdateStrokeColorSpace(TovPDState& state) {
  const orv::TovPDColorSpace* space = state.GetStrokeColorSpace();
  Log("UpdateStrokeColorSpace " + (space ? std::to_string(static_cast<int>(space->GetKind())) : std::string("none")));
}

void RecordingDevice::UpdateFillColor(TovPDState& state) {
  Log("UpdateFillColor " + Color(state.GetFillColorSpace(), state.FillColor));
}

void RecordingDevice::UpdateStrokeColor(TovPDState& state) {
  Log("UpdateStrokeColor " + Color(state.GetStrokeColorSpace(), state.StrokeColor));
}

void RecordingDevice::UpdateColorReserved(TovPDState&) { Log("UpdateColorReserved"); }
void RecordingDevice::UpdateFillOpacity(TovPDState& state) { LogValue("UpdateFillOpacity", state.FillAlpha); }
void RecordingDevice::UpdateStrokeOpacity(TovPDState& state) { LogValue("UpdateStrokeOpacity", state.StrokeAlpha); }
void RecordingDevice::UpdateReservedA(TovPDState&) { Log("UpdateReservedA"); }
void RecordingDevice::UpdateReservedB(TovPDState&) { Log("UpdateReservedB"); }
void RecordingDevice::UpdateReservedC(TovPDState&) { Log("UpdateReservedC"); }

void RecordingDevice::UpdateFont(TovPDState& state) {
  // An unset font logs "none", and the size is logged either way.
  Log("UpdateFont " + (state.Font ? state.Font->GetResourceName() : std::string("none")) + " " +
      Num(state.FontSize));
}

void RecordingDevice::UpdateTextMatrix(TovPDState& state) { Log("UpdateTextMatrix " + Matrix(state.TextMatrix)); }
void RecordingDevice::UpdateCharSpacing(TovPDState& state) { LogValue("UpdateCharSpacing", state.CharSpacing); }
void RecordingDevice::UpdateRenderMode(TovPDState& state) { LogValue("UpdateRenderMode", state.RenderMode); }
void RecordingDevice::UpdateRise(TovPDState& state) { LogValue("UpdateRise", state.Rise); }
void RecordingDevice::UpdateWordSpacing(TovPDState& state) { LogValue("UpdateWordSpacing", state.WordSpacing); }

void RecordingDevice::UpdateHorizontalScaling(TovPDState& state) {
  LogValue("UpdateHorizontalScaling", state.HorizontalScaling);
}

void RecordingDevice::UpdateTextPosition(TovPDState& state) {
  Log("UpdateTextPosition " + Num(state.CurrentX) + " " + Num(state.CurrentY));
}

void RecordingDevice::TextAdjust(TovPDState& state, double amount) {
  // Logs the adjustment with the x position at the time of the call.
  Log("TextAdjust " + Num(amount) + " at " + Num(state.CurrentX));
}

void RecordingDevice::Stroke(TovPDState& state) { LogPath("Stroke", state); }
void RecordingDevice::Fill(TovPDState& state) { LogPath("Fill", state); }
void RecordingDevice::EOFill(TovPDState& state) { LogPath("EOFill", state); }
void RecordingDevice::Clip(TovPDState& state) { LogPath("Clip", state); }
void RecordingDevice::EOClip(TovPDState& state) { LogPath("EOClip", state); }
void RecordingDevice::BeginString(TovPDState&) { Log("BeginString"); }
void RecordingDevice::EndString(TovPDState&) { Log("EndString"); }
void RecordingDevice::BeginShowText(TovPDState&, const std::string& text) { Log("BeginShowText " + Hex(text)); }
void RecordingDevice::EndShowText(TovPDState&) { Log("EndShowText"); }

void RecordingDevice::DrawChar(TovPDState&, std::u16string_view text, double x, double y, double dx, double dy,
                               const std::string& glyphName) {
  // The text's units joined by '+'; a code with no text logs as "-".
  std::string units;
  // Joins the UTF-16 units in decimal with '+': u"fi" gives "102+105".
  for (char16_t unit : text) units += (units.empty() ? "" : "+") + std::to_string(unit);
  // An empty text logs "-" so that the field count of the line stays the same; the glyph name ends
  // the line.
  Log("DrawChar " + (units.empty() ? std::string("-") : units) + " " + Num(x) + " " + Num(y) + " " + Num(dx) + " " + Num(dy) + " " +
      glyphName);
}

void RecordingDevice::EndTextObject(TovPDState&) { Log("EndTextObject"); }

void RecordingDevice::DrawImage(TovPDState& state, orv::TovPDImage& image) {
  // Inline images have no resource name, so they log "inline".
  const std::string name = image.IsInline() ? "inline" : image.GetResourceName();
  Log("DrawImage " + name + " " + std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) +
      " ctm " + Matrix(state.CTM));
}

void RecordingDevice::DrawForm(TovPDState& state, orv::TovPDForm& form) {
  const std::string& name = form.GetResourceName();
  // An empty resource name is left out, so the line starts "DrawForm ctm".
  Log("DrawForm " + (name.empty() ? std::string() : name + " ") + "ctm " + Matrix(state.CTM));
}

void RecordingDevice::BeginAnnotation(TovPDState& state) {
  // The box is logged in left, bottom, right, top order.
  Log("BeginAnnotation " + std::to_string(state.PageNumber) + " box " + Num(state.PageRect.left) + " " +
      Num(state.PageRect.bottom) + " " + Num(state.PageRect.right) + " " + Num(state.PageRect.top));
}

void RecordingDevice::DrawString(TovPDState&, const std::string& text, double x, double y) {
  // The string is logged as hex, so bytes that are not printable still fit on one line.
  Log("DrawString " + Hex(text) + " " + Num(x) + " " + Num(y));
}

}  // namespace pctest
