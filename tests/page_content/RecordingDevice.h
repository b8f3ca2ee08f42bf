/*
 * Declares the logging device for the page-content tests. Each override appends one line to lines_
 * through Log, and the public accessors read that list or clear it between renders.
 */
#pragma once

#include <string>
#include <vector>

#include "PDExportDevice.h"

namespace pctest {

// An output device that writes every call it receives as one line of text:
// the operation's name and the arguments and state values it concerns.
// Object numbers never appear, so files that differ only in their layout log
// the same lines.
class RecordingDevice : public orv::TovPDExportDevice {
 public:
  // Both flags are only copied into the base device's SingleChars and SkipType3Text.
  explicit RecordingDevice(bool singleChars = false, bool skipType3Text = false);

  // The returned reference points into the device, so it stays valid only while the device lives
  // and sees later calls and Clear.
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines joined with '\n'.
  std::string Text() const;
  // The lines of one call (by its name), in order.
  std::vector<std::string> LinesOf(const std::string& call) const;
  // Lets one device record several renders separately.
  void Clear() { lines_.clear(); }

  // Unlike most overrides, this also calls the base before logging.
  void SetDefaultMatrix(const orv::TovPDMatrix& matrix) override;
  // Always returns true, so every page is accepted.
  bool AcceptPage(orv::TovPDPage* page, int32_t rotation, double resolutionX, double resolutionY, bool useMediaBox,
                  bool crop, double regionX, double regionY, double regionWidth, double regionHeight) override;
  void StartPage(int32_t pageNumber, orv::TovPDState& state) override;
  void EndPage() override;
  void SaveState(orv::TovPDState& state) override;
  void RestoreState(orv::TovPDState& state) override;
  // Logs, then runs the base handling.
  void UpdateAll(orv::TovPDState& state) override;
  void UpdateCTM(orv::TovPDState& state, const orv::TovPDMatrix& matrix) override;
  void UpdateLineDash(orv::TovPDState& state) override;
  void UpdateFlatness(orv::TovPDState& state) override;
  void UpdateLineJoin(orv::TovPDState& state) override;
  void UpdateLineCap(orv::TovPDState& state) override;
  void UpdateMiterLimit(orv::TovPDState& state) override;
  void UpdateLineWidth(orv::TovPDState& state) override;
  void UpdateLineReserved(orv::TovPDState& state) override;
  void UpdateFillColorSpace(orv::TovPDState& state) override;
  void UpdateStrokeColorSpace(orv::TovPDState& state) override;
  void UpdateFillColor(orv::TovPDState& state) override;
  void UpdateStrokeColor(orv::TovPDState& state) override;
  void UpdateColorReserved(orv::TovPDState& state) override;
  void UpdateFillOpacity(orv::TovPDState& state) override;
  void UpdateStrokeOpacity(orv::TovPDState& state) override;
  void UpdateReservedA(orv::TovPDState& state) override;
  void UpdateReservedB(orv::TovPDState& state) override;
  void UpdateReservedC(orv::TovPDState& state) override;
  void UpdateFont(orv::TovPDState& state) override;
  void UpdateTextMatrix(orv::TovPDState& state) override;
  void UpdateCharSpacing(orv::TovPDState& state) override;
  void UpdateRenderMode(orv::TovPDState& state) override;
  void UpdateRise(orv::TovPDState& state) override;
  void UpdateWordSpacing(orv::TovPDState& state) override;
  void UpdateHorizontalScaling(orv::TovPDState& state) override;
  void UpdateTextPosition(orv::TovPDState& state) override;
  // amount is logged together with the current x position.
  void TextAdjust(orv::TovPDState& state, double amount) override;
  void Stroke(orv::TovPDState& state) override;
  void Fill(orv::TovPDState& state) override;
  void EOFill(orv::TovPDState& state) override;
  void Clip(orv::TovPDState& state) override;
  void EOClip(orv::TovPDState& state) override;
  void BeginString(orv::TovPDState& state) override;
  void EndString(orv::TovPDState& state) override;
  void BeginShowText(orv::TovPDState& state, const std::string& text) override;
  void EndShowText(orv::TovPDState& state) override;
  // Logged as decimal UTF-16 units, the position and advance, and the glyph name.
  void DrawChar(orv::TovPDState& state, std::u16string_view text, double x, double y, double dx, double dy,
                const std::string& glyphName) override;
  void EndTextObject(orv::TovPDState& state) override;
  void DrawImage(orv::TovPDState& state, orv::TovPDImage& image) override;
  void DrawForm(orv::TovPDState& state, orv::TovPDForm& form) override;
  void BeginAnnotation(orv::TovPDState& state) override;
  void DrawString(orv::TovPDState& state, const std::string& text, double x, double y) override;

 private:
  // Takes the line by value and moves it, so temporaries built by the callers are not copied
  // again.
  void Log(std::string line) { lines_.push_back(std::move(line)); }
  void LogValue(const char* name, double value);
  void LogPath(const char* name, const orv::TovPDState& state);

  // One entry per callback, in the order the calls arrived.
  std::vector<std::string> lines_;
};

}  // namespace pctest
