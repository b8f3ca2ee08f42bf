/*
 * Writes an Encapsulated PostScript document line by line into lines_. BeginDocument writes the
 * header and short procedure names that let path operators appear under their PDF names. Drawing
 * calls then write operators while tracking the current colour text, a saved-state stack and the
 * current matrix, so a repeated colour writes nothing and Q restores what was in force.
 * EndDocument inserts custom colour comments in front of %%EndComments and ends the file. Each
 * named image's data is written once as a reusable stream with its dictionaries, and later draws
 * of the same name only rewind and draw it.
 */
#include "PdxEPS.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AffineMatrix.h"
#include "Bitmap.h"
#include "GifImage.h"
#include "PdxAscii85.h"
#include "PdxColorManagement.h"
#include "PdxFlate.h"

namespace orv::pdx {

namespace {

// The trailing space lets values be joined; WriteLine strips one trailing space from the finished
// line.
std::string Number(double value) { return FormatPDFNumber(value, 4) + " "; }
std::string Integer(int value) { return std::to_string(value) + " "; }
// Nearest integer, halves to even; a box of absurd size stays in range.
std::string Rounded(double value) {
  constexpr double kLimit = 1e15;
  // 2.5 gives 2 and 3.5 gives 4; the clamp keeps the int64_t conversion defined for huge or
  // infinite values.
  return std::to_string(static_cast<int64_t>(std::clamp(std::nearbyint(value), -kLimit, kLimit))) + " ";
}

constexpr const char* kHeaderEnd = "%%EndComments";
// Each entry binds a one- or two-letter name to a PostScript operator, so path lines use the same
// letters as PDF content, such as "m" for moveto.
constexpr const char* kProcedures[] = {
    "/c { curveto } def", "/cm { concat } def",  "/cp { currentpoint } def", "/f { fill } def",
    "/f* { eofill } def", "/h { closepath } def", "/j { setlinejoin } def",  "/J { setlinecap } def",
    "/l { lineto } def",  "/m { moveto } def",    "/M { setmiterlimit } def", "/n { newpath } def",
    "/q { gsave } def",   "/Q { grestore } def",  "/s { stroke } def",        "/w { setlinewidth } def",
    "/W { clip } def",    "/W* { eoclip } def"};

// The text up to and including its first ")" (all of it without one).
std::string UpToParenthesis(const std::string& text, size_t from) {
  // For a text such as "0 0 0 1 (Spot) findcmykcustomcolor", starting at 0 gives "0 0 0 1 (Spot)"
  // and starting at the "(" gives "(Spot)".
  const size_t close = text.find(')', from);
  return close == std::string::npos ? text.substr(from) : text.substr(from, close + 1 - from);
}

// Rows top down, three bytes a pixel in red, green, blue order.
std::string RgbRows(const TBitmap& image) {
  std::string rows;
  rows.reserve(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * 3);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const TColor color = image.Pixel(x, y);
      // The low byte of the colour is written first as red, then bits 8–15 and bits 16–23.
      rows += {static_cast<char>(color), static_cast<char>(color >> 8), static_cast<char>(color >> 16)};
    }
  }
  return rows;
}

// Rows top down of whole bytes, the first pixel in the highest bit; a set bit
// is a white (shown) pixel of the two-colour bitmap.
std::string BitRows(const TBitmap& twoColor) {
  // Rows are padded to whole bytes: 10 pixels take 2 bytes, and pixel 10 sets bit 0x80 >> 2 = 0x20
  // of byte 1. Each scan-line byte is read as one pixel, and any nonzero byte sets the bit.
  const size_t rowBytes = (static_cast<size_t>(twoColor.Width()) + 7) / 8;
  std::string rows(rowBytes * static_cast<size_t>(twoColor.Height()), '\0');
  for (int y = 0; y < twoColor.Height(); ++y) {
    const auto row = twoColor.ScanLine(y);
    for (int x = 0; x < twoColor.Width(); ++x) {
      if (row[static_cast<size_t>(x)] != 0) {
        rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
      }
    }
  }
  return rows;
}

}  // namespace

void TPDFEPSExport::BeginDocument(double x1, double y1, double x2, double y2) {
  // Every piece of state is reset, so one exporter can write several documents in turn.
  lines_.Clear();
  // Nothing is written for the colour in force at the start, PostScript's
  // black, which the content's first colour always replaces.
  lastColor_.clear();
  saved_.clear();
  matrix_ = {1, 0, 0, 1, 0, 0};
  customColors_.clear();
  images_.clear();
  WriteLine("%!PS-Adobe-3.0 EPSF-3.0");
  WriteLine("%%BoundingBox: " + Rounded(x1) + Rounded(y1) + Rounded(x2) + Rounded(y2));
  WriteLine("%%Creator: (Dirar AVI Divuvev DVer)");
  WriteLine("%%DocumentProcessColors: (Cyan) (Magenta) (Yellow) (Black)");
  WriteLine(kHeaderEnd);
  WriteLine("%%DirarAVIDivuvev-Start");
  for (const char* procedure : kProcedures) WriteLine(procedure);
  WriteLine("%%DirarAVIDivuvev-End");
}

void TPDFEPSExport::EndDocument() {
  // Each line is inserted at the index of %%EndComments, so the lines stay in order in front of
  // it: the first takes the DocumentCustomColors keyword and the rest continue with "%%+". The
  // second loop's lines land after these. Without the marker nothing is inserted.
  for (size_t i = 0; i < customColors_.size(); ++i) {
    const int32_t end = lines_.IndexOf(kHeaderEnd);
    if (end < 0) break;
    const std::string& color = customColors_[i];
    const size_t open = color.find('(');
    lines_.Insert(end, (i == 0 ? "%%DocumentCustomColors: " : "%%+ ") +
                           UpToParenthesis(color, open == std::string::npos ? 0 : open));
  }
  for (size_t i = 0; i < customColors_.size(); ++i) {
    const int32_t end = lines_.IndexOf(kHeaderEnd);
    if (end < 0) break;
    lines_.Insert(end, (i == 0 ? "%%CMYKCustomColor: " : "%%+ ") + UpToParenthesis(customColors_[i], 0));
  }
  WriteLine("%%EOF");
}

void TPDFEPSExport::SaveToStream(TStream& stream) const { lines_.SaveToStream(stream); }

void TPDFEPSExport::WriteLine(std::string_view text) {
  // Only one trailing space is removed, the one Number and Integer leave on the last value.
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  lines_.Add(text);
}

void TPDFEPSExport::SaveState() {
  WriteLine("q");
  // The colour text and matrix are saved with each q, so RestoreState can return them when the
  // PostScript grestore does.
  saved_.push_back({lastColor_, matrix_});
}

void TPDFEPSExport::RestoreState() {
  // Q is written even with nothing saved; the tracked colour and matrix then stay as they are.
  WriteLine("Q");
  if (saved_.empty()) return;
  lastColor_ = std::move(saved_.back().Color);
  matrix_ = saved_.back().Matrix;
  saved_.pop_back();
}

void TPDFEPSExport::SetColor(const std::string& colorText) {
  // Each distinct custom colour text is recorded once for EndDocument, even when it is already the
  // current colour.
  if (colorText.find("findcmykcustomcolor") != std::string::npos &&
      std::find(customColors_.begin(), customColors_.end(), colorText) == customColors_.end()) {
    customColors_.push_back(colorText);
  }
  if (colorText == lastColor_) return;
  WriteLine(colorText);
  lastColor_ = colorText;
}

void TPDFEPSExport::PaintUserPath(const TPdxUserPaint& paint) {
  // Invisible paint still writes the colours, so lastColor_ keeps matching what was written.
  if (paint.Closes) ClosePathText();
  // The state's colour text is empty until the content sets one: black.
  const auto colorText = [](std::string_view text) { return std::string(text.empty() ? "0 setgray" : text); };
  if (paint.Fills) {
    SetColor(colorText(paint.FillColorText));
    if (paint.Visible && paint.Strokes) {
      // A fill consumes the path: fill a copy inside q and Q, stroke the original.
      SaveState();
      FillPath(paint.EvenOdd);
      RestoreState();
    } else if (paint.Visible) {
      FillPath(paint.EvenOdd);
    }
  }
  if (!paint.Strokes) return;
  SetColor(colorText(paint.StrokeColorText));
  if (paint.Visible) StrokePath();
}

std::string TPDFEPSExport::DeviceColorText(std::span<const double> components) const {
  std::string text;
  for (const double value : components) text += FormatColorValue(value);
  // One component gives setgray, three setrgbcolor, and any other count setcmykcolor.
  return text + (components.size() == 1 ? "setgray" : components.size() == 3 ? "setrgbcolor" : "setcmykcolor");
}

void TPDFEPSExport::SetLineWidth(double width) { WriteLine(Number(width) + "w"); }
void TPDFEPSExport::SetLineCap(int cap) { WriteLine(Integer(cap) + "J"); }
void TPDFEPSExport::SetLineJoin(int join) { WriteLine(Integer(join) + "j"); }
void TPDFEPSExport::SetMiterLimit(double limit) { WriteLine(Number(limit) + "M"); }

void TPDFEPSExport::ConcatMatrix(const TPdxMatrix& m) {
  std::string line = "[ ";
  for (double value : m) line += Number(value);
  WriteLine(line + "] cm");
  // The tracked matrix is composed alongside the written concat, so SaveState and RestoreState can
  // keep it in step.
  matrix_ = Compose(m, matrix_);
}

void TPDFEPSExport::NewPath() { WriteLine("n"); }
void TPDFEPSExport::WriteMoveTo(double x, double y) { WriteLine(Number(x) + Number(y) + "m"); }
void TPDFEPSExport::WriteLineTo(double x, double y) { WriteLine(Number(x) + Number(y) + "l"); }

void TPDFEPSExport::WriteCurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  WriteLine(Number(x1) + Number(y1) + Number(x2) + Number(y2) + Number(x3) + Number(y3) + "c");
}

void TPDFEPSExport::WriteCurveToV(double x2, double y2, double x3, double y3) {
  // cp pushes the current point, which serves as the first control point, as for PDF's v.
  WriteLine("cp " + Number(x2) + Number(y2) + Number(x3) + Number(y3) + "c");
}

void TPDFEPSExport::WriteCurveToY(double x1, double y1, double x3, double y3) {
  // The end point doubles as the second control point, as for PDF's y.
  WriteCurveTo(x1, y1, x3, y3, x3, y3);
}

void TPDFEPSExport::ClosePathText() { WriteLine("h"); }
void TPDFEPSExport::FillPath(bool evenOdd) { WriteLine(evenOdd ? "f*" : "f"); }
void TPDFEPSExport::StrokePath() { WriteLine("s"); }
void TPDFEPSExport::Clip(bool evenOdd) { WriteLine(evenOdd ? "W*" : "W"); }

void TPDFEPSExport::FillThenStroke(bool evenOdd) {
  // These q and Q bypass SaveState, so nothing is pushed onto saved_; the colour does not change
  // between the fill and the stroke.
  WriteLine("q");
  FillPath(evenOdd);
  WriteLine("Q");
  StrokePath();
}

void TPDFEPSExport::MoveTo(double x, double y) {
  WriteMoveTo(x, y);
  // The current point is kept only for QuadCurveTo.
  currentX_ = x, currentY_ = y;
}

void TPDFEPSExport::LineTo(double x, double y) {
  WriteLineTo(x, y);
  currentX_ = x, currentY_ = y;
}

void TPDFEPSExport::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  WriteCurveTo(x1, y1, x2, y2, x3, y3);
  currentX_ = x3, currentY_ = y3;
}

void TPDFEPSExport::QuadCurveTo(double x1, double y1, double x2, double y2) {
  // The quadratic's control point is raised to cubic form: from (0, 0) through (3, 3) to (6, 0)
  // gives controls (2, 2) and (4, 2).
  CurveTo(currentX_ + 2.0 / 3 * (x1 - currentX_), currentY_ + 2.0 / 3 * (y1 - currentY_), x1 + (x2 - x1) / 3,
          y1 + (y2 - y1) / 3, x2, y2);
}

void TPDFEPSExport::WriteData(std::string_view rows, const std::string& variable) {
  // The rows are deflated and ASCII85-encoded on one line and read through ReusableStreamDecode,
  // so the stream can be rewound with resetfile and read for each later draw. The last line binds
  // it to the variable.
  WriteLine("currentfile /ASCII85Decode filter /FlateDecode filter");
  WriteLine("/ReusableStreamDecode filter");
  WriteLine(ASCII85EncodeString(DeflateString(rows)));
  WriteLine("/" + variable + " exch def");
}

void TPDFEPSExport::WriteImageDictionary(const std::string& dictionary, int width, int height, int bits,
                                         const std::string& source, const std::string& decode) {
  WriteLine("/" + dictionary + " 8 dict def");
  WriteLine(dictionary + " begin");
  WriteLine("/ImageType 1 def");
  WriteLine("/Width " + Integer(width) + "def");
  WriteLine("/Height " + Integer(height) + "def");
  WriteLine("/BitsPerComponent " + Integer(bits) + "def");
  WriteLine("/DataSource " + source + " def");
  WriteLine("/MultipleDataSources false def");
  // [w 0 0 −h 0 h] maps the top-down rows onto the unit square with the first row at the top.
  WriteLine("/ImageMatrix [ " + Integer(width) + "0 0 " + Integer(-height) + "0 " + Integer(height) + "] def");
  WriteLine("/Decode " + decode + " def");
  WriteLine("end");
}

void TPDFEPSExport::WriteImage(const TBitmap& image, TBitmap* mask, const std::string& name) {
  // A name is drawn from the data it was first written with; the image and mask passed later are
  // not read again.
  auto written = std::find_if(images_.begin(), images_.end(), [&](const TWrittenImage& w) { return w.Name == name; });
  // A grestore since the data was written took its colour space back: the
  // RGB dictionary would not fit the space in force.
  if (written != images_.end()) WriteLine("/DeviceRGB setcolorspace");
  if (written == images_.end()) {
    written = images_.insert(images_.end(), {name, mask != nullptr});
    std::unique_ptr<TBitmap> twoColor;
    if (mask) {
      // Twice the mask's size keeps its edges smooth once dithered.
      mask->SetPixelFormat(TPixelFormat::pf24bit);
      TBitmap doubled(std::max(mask->Width(), 1) * 2, std::max(mask->Height(), 1) * 2);
      doubled.StretchDraw(0, 0, doubled.Width(), doubled.Height(), *mask);
      twoColor = DitherMonochrome(doubled);
      // The mask stream is written before the image stream; both must exist before the
      // dictionaries that name them.
      WriteData(BitRows(*twoColor), "maskstreamfor" + name);
    }
    WriteData(RgbRows(image), "datastreamfor" + name);
    WriteLine("/DeviceRGB setcolorspace");
    WriteImageDictionary("ImageDataDictionaryfor" + name, image.Width(), image.Height(), 8, "datastreamfor" + name,
                         "[ 0 1 0 1 0 1 ]");
    if (twoColor) {
      WriteImageDictionary("ImageMaskDictionaryfor" + name, twoColor->Width(), twoColor->Height(), 1,
                           "maskstreamfor" + name, "[ 1 0 ]");
      WriteLine("/MaskedImageDictionaryfor" + name + " 7 dict def");
      WriteLine("MaskedImageDictionaryfor" + name + " begin");
      WriteLine("/ImageType 3 def");
      WriteLine("/InterleaveType 3 def");
      WriteLine("/MaskDict ImageMaskDictionaryfor" + name + " def");
      WriteLine("/DataDict ImageDataDictionaryfor" + name + " def");
      WriteLine("end");
    }
  }
  // A name first written without a mask has no masked dictionary to draw.
  if (written->Masked) {
    WriteLine("maskstreamfor" + name + " resetfile");
    WriteLine("datastreamfor" + name + " resetfile");
    WriteLine("MaskedImageDictionaryfor" + name + " image");
  } else {
    WriteLine("datastreamfor" + name + " resetfile");
    WriteLine("ImageDataDictionaryfor" + name + " image");
  }
}

}  // namespace orv::pdx
