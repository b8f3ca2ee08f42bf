#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PDMatrix.h"

namespace orv {

class TovPDState;
class TovPDPage;
class TovPDImage;
class TovPDForm;

using TovUnicodes = std::vector<uint16_t>;

// The receiver of an interpreted page. The interpreter never draws: every
// page start and end, state change, painted path, clip, shown text, image and
// form becomes one call here, with the current state. Every operation does
// nothing by default, so a device overrides only what it needs. The slot order
// below is the calling contract and is kept as it stands.
class TovPDExportDevice : public TovObject {
 public:
  ~TovPDExportDevice() override = default;

  // Keeps the device matrix and its inverse; at the start of every content stream.
  virtual void SetDefaultMatrix(const TovPDMatrix& matrix);
  // Before anything else of a page; false skips the page. Region values are
  // -1 when the whole page is rendered.
  virtual bool AcceptPage(TovPDPage* page, int32_t rotation, double resolutionX, double resolutionY,
                          bool useMediaBox, bool crop, double regionX, double regionY, double regionWidth,
                          double regionHeight);
  virtual void StartPage(int32_t pageNumber, TovPDState& state);
  virtual void EndPage();
  virtual void ReservedPage() {}
  virtual void DeviceToUser(double& outX, double& outY, double x, double y);
  virtual void UserToDevice(double& outX, double& outY, double x, double y);
  virtual void SaveState(TovPDState& state);
  virtual void RestoreState(TovPDState& state);
  // Calls every update below in their fixed order.
  virtual void UpdateAll(TovPDState& state);
  virtual void UpdateCTM(TovPDState& state, const TovPDMatrix& matrix);
  virtual void UpdateLineDash(TovPDState&) {}
  virtual void UpdateFlatness(TovPDState&) {}
  virtual void UpdateLineJoin(TovPDState&) {}
  virtual void UpdateLineCap(TovPDState&) {}
  virtual void UpdateMiterLimit(TovPDState&) {}
  virtual void UpdateLineWidth(TovPDState&) {}
  virtual void UpdateLineReserved(TovPDState&) {}
  virtual void UpdateFillColorSpace(TovPDState&) {}
  virtual void UpdateStrokeColorSpace(TovPDState&) {}
  virtual void UpdateFillColor(TovPDState&) {}
  virtual void UpdateStrokeColor(TovPDState&) {}
  virtual void UpdateColorReserved(TovPDState&) {}
  virtual void UpdateFillOpacity(TovPDState&) {}
  virtual void UpdateStrokeOpacity(TovPDState&) {}
  virtual void UpdateReservedA(TovPDState&) {}
  virtual void UpdateReservedB(TovPDState&) {}
  virtual void UpdateReservedC(TovPDState&) {}
  virtual void ReservedState() {}
  virtual void UpdateFont(TovPDState&) {}
  virtual void UpdateTextMatrix(TovPDState&) {}
  virtual void UpdateCharSpacing(TovPDState&) {}
  virtual void UpdateRenderMode(TovPDState&) {}
  virtual void UpdateRise(TovPDState&) {}
  virtual void UpdateWordSpacing(TovPDState&) {}
  virtual void UpdateHorizontalScaling(TovPDState&) {}
  virtual void UpdateTextPosition(TovPDState&) {}
  // amount: the TJ number as written, thousandths of a text space unit.
  virtual void TextAdjust(TovPDState&, double) {}
  virtual void Stroke(TovPDState&) {}
  virtual void Fill(TovPDState&) {}
  virtual void EOFill(TovPDState&) {}
  virtual void Clip(TovPDState&) {}
  virtual void EOClip(TovPDState&) {}
  virtual void ClipAlternate(TovPDState&) {}
  virtual void BeginString(TovPDState&) {}
  virtual void EndString(TovPDState&) {}
  // With SingleChars: each shown string piece, its bytes as in the file.
  virtual void BeginShowText(TovPDState&, const std::string&) {}
  virtual void EndShowText(TovPDState&) {}
  // With SingleChars: one call per character code, at the text position
  // before it (text space), with its advance and Unicode text: several units
  // for a ligature or a word drawn as one glyph, none for a code mapped to
  // no text.
  virtual void DrawChar(TovPDState&, std::u16string_view, double, double, double, double, const std::string&) {}
  virtual void ReservedTextA() {}
  virtual int32_t ReservedUnicodes(TovPDState&, const TovUnicodes&) { return 0; }
  virtual void ReservedTextB() {}
  virtual void EndTextObject(TovPDState&) {}
  virtual void DrawImage(TovPDState&, TovPDImage&) {}
  virtual void DrawForm(TovPDState&, TovPDForm&) {}
  virtual void BeginAnnotation(TovPDState&) {}
  // Without SingleChars: one call per shown string piece.
  virtual void DrawString(TovPDState&, const std::string&, double, double) {}

  bool GetSkipType3Text() const { return SkipType3Text; }
  bool GetSingleChars() const { return SingleChars; }
  bool GetViewportFromTop() const { return ViewportFromTop; }

 protected:
  std::optional<TovPDMatrix> inverse_;
  bool SkipType3Text = false;
  bool SingleChars = false;
  std::optional<TovPDMatrix> deviceMatrix_;
  bool ViewportFromTop = false;
};

}  // namespace orv
