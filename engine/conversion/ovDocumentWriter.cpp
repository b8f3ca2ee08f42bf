/*
 * Implements the stored state of the base document writer: accessors and setters over its own
 * fields. The page, text and table settings are copied through Assign, pen, brush and font by
 * assignment. The style and bookmark registries are taken from their managers' Acquire at
 * construction and are never replaced, so the setters for them only raise.
 */
#include "ovDocumentWriter.h"

#include "Exception.h"

namespace orv {

TovDocumentWriter::TovDocumentWriter(TovComponent* owner)
    : TovComponent(owner),
      styleManager_(TovStyleManager::Acquire()),
      bookmarkManager_(TovBookmarkManager::Acquire()) {}

// The document argument is ignored; the writer is built exactly as the one-argument form builds
// it.
TovDocumentWriter::TovDocumentWriter(TovComponent* owner, TovDocumentWriter&) : TovDocumentWriter(owner) {}

TovDocumentWriter::~TovDocumentWriter() = default;

void TovDocumentWriter::SetStyleManager(const TovStyleManager&) {
  // Raises unconditionally, whatever manager is passed.
  RaiseAssignError("TovStyleManager", "TovStyleManager");
}

void TovDocumentWriter::SetBookmarkManager(const TovBookmarkManager&) {
  RaiseAssignError("TovBookmarkManager", "TovBookmarkManager");
}

TovTextFormatting& TovDocumentWriter::GetTextFormatting() { return textFormatting_; }
void TovDocumentWriter::SetTextFormatting(const TovTextFormatting& formatting) { textFormatting_.Assign(formatting); }
TBrush& TovDocumentWriter::GetBrush() { return brush_; }
void TovDocumentWriter::SetBrush(const TBrush& brush) { brush_ = brush; }
TPen& TovDocumentWriter::GetPen() { return pen_; }
void TovDocumentWriter::SetPen(const TPen& pen) { pen_ = pen; }
TFont& TovDocumentWriter::GetFont() { return font_; }
void TovDocumentWriter::SetFont(const TFont& font) { font_ = font; }
void TovDocumentWriter::SetMeasurementUnit(TovMeasurementUnit unit) { measurementUnit_ = unit; }
TovMeasurementUnit TovDocumentWriter::GetMeasurementUnit() const { return measurementUnit_; }
TovDocInfo& TovDocumentWriter::GetDocInfo() { return docInfo_; }
// The argument is discarded; callers change the information through the reference GetDocInfo
// returns.
void TovDocumentWriter::SetDocInfo(const TovDocInfo&) {}
TovPageSettings& TovDocumentWriter::GetDocumentPageSettings() { return documentPageSettings_; }
void TovDocumentWriter::SetDocumentPageSettings(const TovPageSettings& settings) {
  documentPageSettings_.Assign(settings);
}
TovPageSettings& TovDocumentWriter::GetPageSettings() { return pageSettings_; }
void TovDocumentWriter::SetPageSettings(const TovPageSettings& settings) { pageSettings_.Assign(settings); }

void TovDocumentWriter::SetTableSettings(const TovTableSettings& settings) { tableSettings_.Assign(settings); }

}  // namespace orv
