#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"
#include "GraphicsTypes.h"
#include "ovConvUtils.h"

// Settings records every document writer owns and copies. Lengths are held
// as screen pixels; a record with a native factor reads and writes them in
// the unit whose factor it was given (value × factor is stored).
namespace orv {

enum class TovPaperSize : uint8_t {
  Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small, A5, B4, B5,
  Folio, Quarto, ps10X14, ps11X17, Note, Env10, Env11, Env12, Env14, CSheet, DSheet, ESheet,
  EnvDL, EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch,
  EnvPersonal, FanfoldUS, FanfoldStdGerman, ISOB4, Custom
};

enum class TPrinterOrientation : uint8_t { poPortrait = 0, poLandscape = 1 };

// How a page's lines run: across it, or down it in columns that follow
// each other leftwards (Japanese written vertically).
enum class TovTextFlow : uint8_t { Across, DownInColumns };

class TovPageSettings {
 public:
  TovPageSettings();

  // Copies every value but the native factor; lengths are copied as stored.
  void Assign(const TovPageSettings& source);

  TovPaperSize PaperSize() const { return paperSize_; }
  // Any size but Custom sets width and height (in pixels, portrait or
  // landscape); Custom keeps them.
  void SetPaperSize(TovPaperSize value);
  TPrinterOrientation Orientation() const { return orientation_; }
  // A change of orientation swaps width and height.
  void SetOrientation(TPrinterOrientation value);

  double Width() const { return width_ / nativeFactor_; }
  void SetWidth(double value) { width_ = value * nativeFactor_; }
  double Height() const { return height_ / nativeFactor_; }
  void SetHeight(double value) { height_ = value * nativeFactor_; }
  double LeftMargin() const { return leftMargin_ / nativeFactor_; }
  void SetLeftMargin(double value) { leftMargin_ = value * nativeFactor_; }
  double RightMargin() const { return rightMargin_ / nativeFactor_; }
  void SetRightMargin(double value) { rightMargin_ = value * nativeFactor_; }
  double TopMargin() const { return topMargin_ / nativeFactor_; }
  void SetTopMargin(double value) { topMargin_ = value * nativeFactor_; }
  double BottomMargin() const { return bottomMargin_ / nativeFactor_; }
  void SetBottomMargin(double value) { bottomMargin_ = value * nativeFactor_; }
  double HeaderHeight() const { return headerHeight_ / nativeFactor_; }
  void SetHeaderHeight(double value) { headerHeight_ = value * nativeFactor_; }
  double FooterHeight() const { return footerHeight_ / nativeFactor_; }
  void SetFooterHeight(double value) { footerHeight_ = value * nativeFactor_; }
  int BinNumber() const { return binNumber_; }
  void SetBinNumber(int value) { binNumber_ = value; }
  // Down in columns, the sides and margins are the page's as its lines
  // read: the sheet turned a quarter anticlockwise, its right edge on top.
  TovTextFlow TextFlow() const { return textFlow_; }
  void SetTextFlow(TovTextFlow value) { textFlow_ = value; }
  // The settings as the sheet has them, whichever way its lines run.
  TovPageSettings Sheet() const;
  double NativeFactor() const { return nativeFactor_; }
  void SetNativeFactor(double value) { nativeFactor_ = value; }

 private:
  double footerHeight_ = 0;
  double width_ = 0;
  double bottomMargin_ = 0;
  double topMargin_ = 0;
  double height_ = 0;
  double rightMargin_ = 0;
  double leftMargin_ = 0;
  double headerHeight_ = 0;
  TovPaperSize paperSize_ = TovPaperSize::A4;
  TPrinterOrientation orientation_ = TPrinterOrientation::poPortrait;
  int binNumber_ = 0;
  TovTextFlow textFlow_ = TovTextFlow::Across;
  double nativeFactor_ = 1;
};

enum class TovOutputImageFormat : uint8_t { ifBMP, ifJPEG, ifGIF, ifPNG, ifMetafile, ifCCITT3, ifCCITT4 };

// Whether a picture hides what lies under it: one with a mask, a soft mask or
// a colour key, or a stencil, lets what was drawn before show through.
enum class TovPictureCover : uint8_t { Opaque, SeeThrough };

// Picture output settings; copy to assign.
struct TovImageSettings {
  TovImageSettings();

  bool Center = false;
  bool SizeFromSourceDPI = false;
  bool NativeSize = false;
  bool Transparent = false;
  bool KeepAspect = false;
  int Placement = 0;
  bool Framed = false;
  TovOutputImageFormat OutputImageFormat = TovOutputImageFormat::ifBMP;
  TPixelFormat ImagePixelFormat = TPixelFormat::pf24bit;
  int JPEGQuality = 100;  // 1 .. 100
  int SourceDPI;          // the screen's pixels per inch at creation
  bool BehindText = false;
  // Placed from the page's top left corner instead of the text's.
  bool FromPageCorner = false;
};

struct TovBorder {
  bool DrawBottom = false;
  bool DrawLeft = false;
  bool DrawTop = false;
  bool DrawRight = false;
  int Width = 1;
  TColor Color = 0;
  TPenStyle Style = TPenStyle::psSolid;
};

struct TovParaBorder : TovBorder {
  int Spacing = 0;  // pixels between border and text
};

// Which sides of a table cell carry a border line, and a rectangle; copy
// to assign.
struct TovFrame {
  bool Left = true;
  bool Right = true;
  bool Top = true;
  bool Bottom = true;
  TovRect Rect;
};

enum class TovTextRenderMode : uint8_t { trmFill, trmStroke, trmFillStroke };
enum class TovTextRise : uint8_t { trNormal, trSuperscript, trSubscript };

struct TovTextEffects {
  TovTextRenderMode TextRenderMode = TovTextRenderMode::trmFill;
  TovTextRise TextRise = TovTextRise::trNormal;
};

// Paragraph formatting. Alignment: 0 left, 1 right, 2 centred, 3 justified.
class TovTextFormatting {
 public:
  // Copies every value but the native factor.
  void Assign(const TovTextFormatting& source);

  double SpaceBefore() const { return spaceBefore_ / nativeFactor_; }
  void SetSpaceBefore(double value) { spaceBefore_ = value * nativeFactor_; }
  double LeftIndent() const { return leftIndent_ / nativeFactor_; }
  void SetLeftIndent(double value) { leftIndent_ = value * nativeFactor_; }
  double RightIndent() const { return rightIndent_ / nativeFactor_; }
  void SetRightIndent(double value) { rightIndent_ = value * nativeFactor_; }
  double FirstIndent() const { return firstIndent_ / nativeFactor_; }
  void SetFirstIndent(double value) { firstIndent_ = value * nativeFactor_; }
  double LineSpacing() const { return lineSpacing_ / nativeFactor_; }
  void SetLineSpacing(double value) { lineSpacing_ = value * nativeFactor_; }
  uint8_t Alignment() const { return alignment_; }
  void SetAlignment(uint8_t value) { alignment_ = value; }
  TovParaBorder& Border() { return border_; }
  const TovParaBorder& Border() const { return border_; }
  double NativeFactor() const { return nativeFactor_; }
  void SetNativeFactor(double value) { nativeFactor_ = value; }
  // Whether the paragraph carries a line spacing at all.
  bool LineSpacingSet() const { return lineSpacingSet_; }
  void SetLineSpacingSet(bool value) { lineSpacingSet_ = value; }
  // Whether the line spacing is a minimum rather than exact.
  bool AtLeast() const { return atLeast_; }
  void SetAtLeast(bool value) { atLeast_ = value; }

 private:
  double spaceBefore_ = 0;
  double leftIndent_ = 0;
  double rightIndent_ = 0;
  double firstIndent_ = 0;
  double lineSpacing_ = 0.1;
  uint8_t alignment_ = 0;
  TovParaBorder border_;
  double nativeFactor_ = 1;
  bool lineSpacingSet_ = true;
  bool atLeast_ = false;
};

enum class TovVAlignment : uint8_t { vaTop = 0, vaCenter = 1, vaBottom = 2 };

// The table values a writer's table settings carry from one to another.
struct TovTableValues {
  double First = 0;
  double Second = 0;
  TovRect Rect;
  bool FirstFlag = false;
  bool SecondFlag = false;
  double Third = 0;
};

// Table values and the cell alignment for the next table cell paragraph.
// Horizontal: 0 left, 1 right, 2 centre.
struct TovTableSettings {
  // Copies the values only: each writer keeps the alignment its own caller
  // set, and its own factor.
  void Assign(const TovTableSettings& source) { Values = source.Values; }

  TovTableValues Values;
  TovVAlignment VAlignment = TovVAlignment::vaTop;
  uint8_t HAlignment = 0;
  double NativeFactor = 1;
};

// Two lists of references the item borrows (it never frees what they
// point at) and a value.
struct TovBandItem {
  std::vector<const void*> FirstList;
  std::vector<const void*> SecondList;
  int Value = 0;
};

// One begun page of the RTF writer.
struct TovPageItem : TovBandItem {
  TovPageSettings PageSettings;
};

// A saved writer state.
struct TovEngineState {
  TFont Font;
  TPen Pen;
  TBrush Brush;
  TovImageSettings ImageSettings;
  TovTextFormatting TextFormatting;
  TovTableSettings TableSettings;
  TovPageSettings PageSettings;
  TovTextEffects TextEffects;
};

class EUnsupportedGraphics : public TException {
 public:
  EUnsupportedGraphics() : TException("Unknown Graphics format") {}
};

class EInvalidEngineState : public TException {
 public:
  EInvalidEngineState() : TException("Not a valid Engine State identifier") {}
};

}  // namespace orv
