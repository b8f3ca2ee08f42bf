#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "Graphic.h"
#include "GraphicsTypes.h"
#include "ovBookmarkManager.h"
#include "ovConvClasses.h"
#include "ovConvUtils.h"
#include "ovDocInfo.h"
#include "ovStyleManager.h"
#include "ovWriterClasses.h"

namespace orv {

class TovDocumentWriter;

enum class TovFormattingMode : uint8_t { fmFormatted = 0, fmFormattedWithTabs = 1 };

// One column of a multi-column section, in the writer's unit.
struct TovSectionColumn {
  double SpaceAfter = 0;
  double Width = 0;
};

using TovWriterNotifyEvent = std::function<void(TovDocumentWriter* sender)>;
using TovWriterPageEvent = std::function<void(TovDocumentWriter* sender, int pageNumber)>;

// The writer interface between the page content, the layout formatter and
// an output format. Every operation has a default body: accessors work,
// content operations do nothing, operations with a result answer a fixed
// value; a descendant overrides what it supports. Lengths and coordinates
// are in the current measurement unit. One thread at a time.
class TovDocumentWriter : public TovComponent {
 public:
  explicit TovDocumentWriter(TovComponent* owner);
  // The formatter's form; the document it writes into is its own business.
  TovDocumentWriter(TovComponent* owner, TovDocumentWriter& document);
  ~TovDocumentWriter() override;

  virtual TovTextFormatting& GetTextFormatting();
  // Copies every value but the native factor.
  virtual void SetTextFormatting(const TovTextFormatting& formatting);
  virtual TBrush& GetBrush();
  virtual void SetBrush(const TBrush& brush);
  virtual TPen& GetPen();
  virtual void SetPen(const TPen& pen);
  virtual TFont& GetFont();
  virtual void SetFont(const TFont& font);
  virtual void SetMeasurementUnit(TovMeasurementUnit unit);
  virtual TovMeasurementUnit GetMeasurementUnit() const;
  virtual TovDocInfo& GetDocInfo();
  // Changes nothing in the base.
  virtual void SetDocInfo(const TovDocInfo& info);
  virtual TovPageSettings& GetDocumentPageSettings();
  virtual void SetDocumentPageSettings(const TovPageSettings& settings);
  virtual TovPageSettings& GetPageSettings();
  virtual void SetPageSettings(const TovPageSettings& settings);

  virtual void BeginDoc() {}
  virtual void EndDoc() {}
  virtual int NewPage() { return 0; }
  virtual void EndPage() {}
  // spacing: 40 for a multi-column section, 100 for a single-column one.
  virtual void BeginSection(int /*columnCount*/, int /*spacing*/, std::span<const TovSectionColumn> /*columns*/) {}
  virtual void EndSection() {}
  virtual void NewColumn() {}

  // A shown character: box in screen pixels, position and advance in the
  // unit; the flags tell whether it continues the previous show operator
  // and show string.
  virtual void PlaceChar(const TFont& /*font*/, const TovRect& /*box*/, double /*x*/, double /*y*/,
                         double /*advance*/, bool /*continuesOperator*/, bool /*continuesString*/,
                         char16_t /*character*/, double /*charSpacing*/) {}
  virtual void PlaceText(const TFont& /*font*/, const TovRect& /*box*/, double /*x*/, double /*y*/,
                         double /*advance*/, const std::string& /*text*/) {}
  // An empty style name means no style.
  virtual void BeginParagraph(const std::string& /*styleName*/) {}
  virtual void BeginCellParagraph(int /*cellIndex*/, const std::string& /*styleName*/) {}
  virtual void EndParagraph() {}
  virtual void BeginTextBox(const TovRect& /*rect*/, uint8_t /*horizontalPosition*/, int /*anchor*/) {}
  virtual void EndTextBox() {}
  virtual int AddParagraphStyle(const TFont& /*font*/, int /*color*/, const std::string& /*name*/) { return -1; }
  // follow: 0 tab, 1 space, 2 nothing after the number.
  virtual int AddNumberedList(uint8_t /*numberFormat*/, uint8_t /*justification*/, uint8_t /*follow*/,
                              int /*startNumber*/) {
    return -1;
  }
  virtual int AddBulletedList(const TFont& /*bulletFont*/, char16_t /*bullet*/, uint8_t /*justification*/,
                              uint8_t /*follow*/, int /*startNumber*/) {
    return -1;
  }
  virtual void SetCurrentList(int /*listIndex*/) {}
  virtual void EndList() {}
  virtual void WriteCellText(int /*cellIndex*/, const std::u16string& /*text*/) {}
  // tabPosition 0 means no tab.
  virtual double WriteText(const std::u16string& /*text*/, double /*charSpacing*/, double /*tabPosition*/) {
    return 0;
  }
  virtual double WriteBookmarkedText(const std::u16string& /*text*/, const std::u16string& /*bookmarkName*/,
                                     double /*charSpacing*/, double /*tabPosition*/) {
    return 0;
  }

  // Index in the document's picture list, -1 when not kept.
  virtual int AddImage(const TGraphic& /*graphic*/) { return -1; }
  // True when every picture handed over will be dropped unseen, so that a
  // caller need not decode one: StretchDrawImage may then take an empty graphic.
  virtual bool DropsPictures() { return false; }
  // The picture (nullptr allowed) in the form this writer keeps it in until
  // it is written: itself, unless the writer has a smaller one of the same pixels.
  virtual std::unique_ptr<TGraphic> PackPicture(std::unique_ptr<TGraphic> picture) { return picture; }
  virtual void DrawImage(const TGraphic& /*graphic*/, double /*x*/, double /*y*/) {}
  virtual void StretchDrawImage(const TovRect& /*rect*/, const TGraphic& /*graphic*/) {}
  // The same, handing the picture over: a writer that keeps pictures keeps
  // this one instead of a copy.
  virtual void StretchDrawPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture, TovPictureCover /*cover*/) {
    StretchDrawImage(rect, *picture);
  }
  virtual void StretchDrawImageIndex(const TovRect& /*rect*/, int /*pictureIndex*/) {}

  virtual void DrawLine(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/) {}
  virtual void DrawRectangle(bool /*filled*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/) {}
  virtual void DrawRoundRect(bool /*filled*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                             double /*cornerWidth*/, double /*cornerHeight*/) {}
  virtual void DrawEllipse(bool /*filled*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/) {}
  virtual void DrawPolygon(std::span<const TovPoint> /*points*/, bool /*filled*/) {}
  virtual void DrawPolyline(std::span<const TovPoint> /*points*/) {}
  virtual void DrawArc(double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/, double /*x3*/, double /*y3*/,
                       double /*x4*/, double /*y4*/) {}
  virtual void DrawPie(bool /*filled*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/, double /*x3*/,
                       double /*y3*/, double /*x4*/, double /*y4*/) {}
  virtual void DrawChord(bool /*filled*/, double /*x1*/, double /*y1*/, double /*x2*/, double /*y2*/,
                         double /*x3*/, double /*y3*/, double /*x4*/, double /*y4*/) {}
  virtual void DrawPolyBezier(std::span<const TovPoint> /*points*/) {}

  virtual int BeginTable(int /*columnCount*/, double /*left*/, double /*width*/) { return 0; }
  virtual double AddRow(double /*height*/) { return -1; }
  // A row whose height follows its content.
  virtual double AddAutoHeightRow() { return -1; }
  virtual void SetCellWidth(int /*cellIndex*/, double /*width*/) {}
  virtual void SetCellRight(int /*cellIndex*/, double /*right*/) {}
  virtual void EndTable() {}
  virtual void BeginHeader() {}
  virtual void EndHeader() {}
  virtual void BeginFooter() {}
  virtual void EndFooter() {}
  virtual int SaveEngineState() { return -1; }
  // -1 restores the last saved state.
  virtual void RestoreEngineState(int /*index*/) {}
  virtual void ClearEngineStates() {}

  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  TovFormattingMode FormattingMode() const { return formattingMode_; }
  void SetFormattingMode(TovFormattingMode mode) { formattingMode_ = mode; }
  bool GetOpenAfterCreate() const { return openAfterCreate_; }
  void SetOpenAfterCreate(bool value) { openAfterCreate_ = value; }
  TovImageSettings& GetImageSettings() { return imageSettings_; }
  TovTableSettings& GetTableSettings() { return tableSettings_; }
  // Copies neither cell alignment (see TovTableSettings).
  void SetTableSettings(const TovTableSettings& settings);
  // Stored only: the writers always write to the file name.
  TStream* GetOutputStream() const { return outputStream_; }
  void SetOutputStream(TStream* stream) { outputStream_ = stream; }
  TovStyleManager& GetStyleManager() { return *styleManager_; }
  TovBookmarkManager& GetBookmarkManager() { return *bookmarkManager_; }
  // The registries are shared and cannot be assigned: both raise EConvertError.
  void SetStyleManager(const TovStyleManager& manager);
  void SetBookmarkManager(const TovBookmarkManager& manager);

  const TovWriterNotifyEvent& GetOnBeginDoc() const { return onBeginDoc_; }
  void SetOnBeginDoc(TovWriterNotifyEvent handler) { onBeginDoc_ = std::move(handler); }
  const TovWriterNotifyEvent& GetOnEndDoc() const { return onEndDoc_; }
  void SetOnEndDoc(TovWriterNotifyEvent handler) { onEndDoc_ = std::move(handler); }
  const TovWriterPageEvent& GetOnFormatPage() const { return onFormatPage_; }
  void SetOnFormatPage(TovWriterPageEvent handler) { onFormatPage_ = std::move(handler); }
  const TovWriterPageEvent& GetOnEndPage() const { return onEndPage_; }
  void SetOnEndPage(TovWriterPageEvent handler) { onEndPage_ = std::move(handler); }

 private:
  std::string fileName_;
  TovFormattingMode formattingMode_ = TovFormattingMode::fmFormatted;
  TPen pen_;
  TFont font_;
  TBrush brush_;
  bool openAfterCreate_ = false;
  TovDocInfo docInfo_;
  TovImageSettings imageSettings_;
  TovTextFormatting textFormatting_;
  TovPageSettings documentPageSettings_;
  TovPageSettings pageSettings_;
  TovTableSettings tableSettings_;
  TovMeasurementUnit measurementUnit_ = TovMeasurementUnit::muPixels;
  TovWriterPageEvent onEndPage_;
  TovWriterNotifyEvent onBeginDoc_;
  TovWriterNotifyEvent onEndDoc_;
  TovWriterPageEvent onFormatPage_;
  TStream* outputStream_ = nullptr;  // not owned
  std::shared_ptr<TovStyleManager> styleManager_;
  std::shared_ptr<TovBookmarkManager> bookmarkManager_;
};

}  // namespace orv
