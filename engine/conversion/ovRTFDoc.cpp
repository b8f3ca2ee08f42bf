/*
 * RTF writer: content goes into sections of docArea_, each with body, header and footer lists, and
 * currentList_ names the list that drawing and text calls append to. header_ collects fonts,
 * colours, styles and lists, and pictures_ keeps each added graphic, placed elsewhere by its
 * index. Paragraphs, tables and text boxes are built aside and moved into a list, cell or box when
 * they end. BeginDoc must come first: it opens the output file and clears state, and runs, images
 * and saved states are ignored or refused until it has run. EndDoc writes the header, then the
 * sections, and commits the file.
 */
#include "ovRTFDoc.h"

#include <exception>

#include "Bitmap.h"
#include "Exception.h"
#include "ovConvClasses.h"
#include "ovConvUtils.h"
#include "Graphic.h"
#include "Screen.h"
#include "ovPngPicture.h"
#include "ovRTFColumnBreak.h"
#include "ovRTFPicture.h"

namespace orv {
namespace {

// The document brackets report failures as plain exceptions with the
// original message.
template <class F>
auto AsPlainError(F&& operation) {
  // The value of the operation is returned unchanged; any std::exception is rethrown as TException
  // with its message, losing its own type.
  try {
    return operation();
  } catch (const std::exception& error) {
    throw TException(error.what());
  }
}

// Returned by AddTableRow when no table is open; a row that is added returns 0.
constexpr double kRowFailed = 1001;

}  // namespace

// Without a random source a seeded one is made; header_ and every shape draw from that same
// source.
TovRTFDoc::TovRTFDoc(TovComponent* owner, std::unique_ptr<TRandomSource> random)
    : TovDocumentWriter(owner),
      random_(random ? std::move(random) : std::make_unique<TSeededRandom>()),
      header_(GetStyleManager(), *random_),
      opener_(std::make_shared<TXdgOpener>()) {
  // A first page section exists from the start, so currentSection_ and currentList_ are set before
  // BeginDoc.
  MakeCurrent(docArea_.AddSection(TovRTFSectionKind::Page));
  TovImageSettings& images = GetImageSettings();
  images.OutputImageFormat = TovOutputImageFormat::ifPNG;
  images.KeepAspect = false;
  images.NativeSize = true;
}

TovRTFDoc::~TovRTFDoc() = default;

void TovRTFDoc::MakeCurrent(TovRTFSection& section) {
  currentSection_ = &section;
  currentList_ = &section.GetBodyList();
}

void TovRTFDoc::SetMeasurementUnit(TovMeasurementUnit unit) {
  TovDocumentWriter::SetMeasurementUnit(unit);
  // The factor scales every measure passed in afterwards: rects, widths, spacing, tab positions
  // and row heights.
  unitFactor_ = UnitFactor(unit);
  pageSettings_.SetNativeFactor(unitFactor_);
  GetTextFormatting().SetNativeFactor(unitFactor_);
}

TovPageSettings& TovRTFDoc::GetPageSettings() { return pageSettings_; }

void TovRTFDoc::SetPageSettings(const TovPageSettings& settings) {
  pageSettings_.Assign(settings);
  // The settings also go to the section being written.
  currentSection_->SetPageSettings(pageSettings_);
}

void TovRTFDoc::CreateOutputFile(const std::string& fileName) {
  try {
    outputFile_ = std::make_unique<TReplacingFile>(fileName, TReplaceRule::WritableRegularFile);
  } catch (const EFileReplaceError& error) {
    // A file that cannot be replaced is reported as CannotCreateFile naming it.
    throw CannotCreateFile(fileName, error.what());
  }
}

void TovRTFDoc::WriteBody(const std::string& text) { bodyText_ += text; }

void TovRTFDoc::BeginDoc() {
  AsPlainError([this] {
    // The file is created before anything is cleared, so a bad name leaves the document as it was.
    CreateOutputFile(GetFileName());
    ClearDocument();
    docArea_.SetPageSettings(pageSettings_);
    pageRecords_.clear();
    documentStarted_ = true;
    pageNumber_ = 0;
    pageCount_ = 0;
    inTable_ = false;
    // With pageNumber_ at 0 StartPage reuses the section ClearDocument made rather than adding
    // another.
    StartPage();
  });
}

int TovRTFDoc::NewPage() {
  AsPlainError([this] { StartPage(); });
  return 0;
}

void TovRTFDoc::StartPage() {
  // Every page after the first opens a section of its own.
  if (pageNumber_ > 0) MakeCurrent(docArea_.AddSection(TovRTFSectionKind::Page));
  currentSection_->SetPageSettings(pageSettings_);
  pageNumber_ = ++pageCount_;
  pageRecords_.emplace_back();
  pageRecords_.back().PageSettings.Assign(pageSettings_);
  // A table or text box left open is dropped with its page.
  DropOpenTable();
  inTable_ = false;
  currentTable_ = nullptr;
  listActive_ = false;
  DropOpenTextBox();
  inTextBox_ = false;
  // No picture on a new page replaces one left on the page before.
  lastPicture_.reset();
}

void TovRTFDoc::DropOpenTable() {
  // The last paragraph ended into this table dies with it, so currentParagraph_, which still
  // points at it, is cleared.
  if (openTable_ && openTable_.get() == paragraphHolder_) currentParagraph_ = nullptr;
  openTable_.reset();
}

void TovRTFDoc::DropOpenTextBox() {
  if (openTextBox_ && openTextBox_.get() == paragraphHolder_) currentParagraph_ = nullptr;
  openTextBox_.reset();
}

void TovRTFDoc::ClearDocument() {
  openParagraph_.reset();
  currentParagraph_ = nullptr;
  paragraphHolder_ = nullptr;
  openTable_.reset();
  currentTable_ = nullptr;
  inTable_ = false;
  openTextBox_.reset();
  inTextBox_ = false;
  docArea_.ClearSections();
  MakeCurrent(docArea_.AddSection(TovRTFSectionKind::Page));
  lastPicture_.reset();
  pictures_.clear();
  bodyText_.clear();
}

void TovRTFDoc::EndDoc() {
  AsPlainError([this] { FinishDocument(); });
  // Opening the file only follows a successful write, since a failure in FinishDocument propagates
  // first.
  if (GetOpenAfterCreate() && opener_) {
    try {
      opener_->Open(GetFileName());
    } catch (const TException&) {
      // The document is written; a desktop without a viewer is no failure
      // of the conversion.
    }
  }
}

void TovRTFDoc::FinishDocument() {
  // A document not begun, or already finished, has no file to write.
  if (!outputFile_) throw TException("The document was not begun");
  // The header goes into bodyText_ after anything given to WriteBody and before the sections.
  WriteBody(header_.WriteTo());
  docArea_.AppendTo(bodyText_);
  pageRecords_.clear();
  ClearEngineStates();
  pageNumber_ = 0;
  pageCount_ = 0;
  // Whatever happens, the file is done with: a failed one is removed and
  // the document that was there stays.
  std::unique_ptr<TReplacingFile> file = std::move(outputFile_);
  try {
    file->Write(bodyText_);
    file->Write("}");
    file->Commit();
  } catch (const EFileReplaceError& error) {
    throw TException("Cannot write file \"" + GetFileName() + "\". " + error.what());
  }
}

void TovRTFDoc::BeginSection(int columnCount, int spacing, std::span<const TovSectionColumn> columns) {
  AsPlainError([&] {
    std::vector<TovRTFColumn> scaled;
    for (const TovSectionColumn& column : columns)
      scaled.push_back({column.SpaceAfter * unitFactor_, column.Width * unitFactor_});
    // Column widths and space after are scaled; the new section takes the page settings and
    // becomes current.
    TovRTFSection& section = docArea_.AddColumnSection(columnCount, spacing, scaled);
    section.SetPageSettings(pageSettings_);
    MakeCurrent(section);
  });
}

// Content after a section goes into a new plain section.
void TovRTFDoc::EndSection() { MakeCurrent(docArea_.AddSection(TovRTFSectionKind::Plain)); }

void TovRTFDoc::NewColumn() { currentList_->push_back(std::make_unique<TovRTFColumnBreak>()); }

void TovRTFDoc::BeginParagraph(const std::string& styleName) {
  AsPlainError([&] {
    int styleIndex = GetStyleManager().IndexOfStyle(styleName);
    uint8_t flags = (inTable_ ? kParagraphInTable : 0) | (listActive_ ? kParagraphListItem : 0);
    // A paragraph begun earlier and not yet ended is discarded here.
    openParagraph_ = std::make_unique<TovRTFParagraph>(header_, flags, styleIndex);
    if (listActive_) {
      openParagraph_->SetListIndex(currentListIndex_);
      // A list paragraph is counted as an item of the current list.
      header_.CountListItem(currentListIndex_);
    }
    openParagraph_->Item().SetTextFormatting(GetTextFormatting());
    currentParagraph_ = openParagraph_.get();
    paragraphOpened_ = true;
  });
}

void TovRTFDoc::BeginCellParagraph(int cellIndex, const std::string& styleName) {
  currentCellIndex_ = cellIndex;
  BeginParagraph(styleName);
}

void TovRTFDoc::EndParagraph() {
  // A second EndParagraph has nothing left to place.
  if (!openParagraph_) return;
  // A paragraph ends into the current cell of the table's last row, then an open text box, else
  // the current list; paragraphHolder_ records the container.
  if (inTable_ && currentTable_ != nullptr) {
    TovRTFCell& cell = LastRowCell(currentCellIndex_);
    const TovTableSettings& table = GetTableSettings();
    cell.SetVerticalAlignment(table.VAlignment);
    cell.SetHorizontalAlignment(table.HAlignment);
    cell.AddParagraph(std::move(openParagraph_));
    paragraphHolder_ = currentTable_;
  } else if (inTextBox_ && openTextBox_) {
    openTextBox_->AddParagraph(std::move(openParagraph_));
    paragraphHolder_ = openTextBox_.get();
  } else {
    currentList_->push_back(std::move(openParagraph_));
    paragraphHolder_ = nullptr;
  }
}

TovRect TovRTFDoc::Scaled(const TovRect& rect) const {
  return {rect.Left * unitFactor_, rect.Top * unitFactor_, rect.Right * unitFactor_, rect.Bottom * unitFactor_};
}

void TovRTFDoc::BeginTextBox(const TovRect& rect, uint8_t horizontalPosition, int anchor) {
  // Any text box still open is dropped first.
  DropOpenTextBox();
  openTextBox_ = std::make_unique<TovRTFTextbox>(false);
  openTextBox_->SetRect(Scaled(rect));
  openTextBox_->SetPen(GetPen());
  openTextBox_->SetHorizontalPosition(horizontalPosition);
  openTextBox_->SetAnchor(static_cast<uint8_t>(anchor));
  inTextBox_ = true;
}

void TovRTFDoc::EndTextBox() {
  if (openTextBox_) currentList_->push_back(std::move(openTextBox_));
  inTextBox_ = false;
}

int TovRTFDoc::AddImage(const TGraphic& graphic) {
  // Before BeginDoc the index is -1, which MakePicture refuses, so nothing is placed.
  if (!documentStarted_) return -1;
  return KeepPicture(CopyGraphic(graphic));
}

int TovRTFDoc::KeepPicture(std::unique_ptr<TGraphic> picture) {
  pictures_.push_back(std::move(picture));
  return static_cast<int>(pictures_.size()) - 1;
}

bool TovRTFDoc::SamePicture(int first, int second) const {
  // Two pictures are the same when their saved bytes are equal.
  return pictures_[static_cast<size_t>(first)]->SaveToBytes() == pictures_[static_cast<size_t>(second)]->SaveToBytes();
}

std::unique_ptr<TovRTFPicture> TovRTFDoc::MakePicture(const TovRect& rect, int pictureIndex) {
  if (pictureIndex < 0 || pictureIndex >= static_cast<int>(pictures_.size())) return nullptr;
  auto picture = std::make_unique<TovRTFPicture>(*pictures_[static_cast<size_t>(pictureIndex)]);
  picture->SetImageSettings(GetImageSettings());
  picture->PlaceIn(rect);
  picture->SetBrush(GetBrush());
  picture->SetPictureIndex(pictureIndex);
  return picture;
}

void TovRTFDoc::PlacePicture(const TovRect& rect, int pictureIndex) {
  if (auto picture = MakePicture(rect, pictureIndex)) currentList_->push_back(std::move(picture));
}

// A picture drawn again at the place of the last one is painted over it: an
// opaque one is all that is seen there, and takes the earlier one's place in
// the document, as does the same picture again; through another see-through
// one (a scan's text layer over its photo) the earlier one shows, and both
// are kept.
void TovRTFDoc::PlaceOverLastPicture(const TovRect& scaled, int pictureIndex, TovPictureCover cover) {
  std::unique_ptr<TovRTFPicture> picture = MakePicture(scaled, pictureIndex);
  if (!picture) return;
  // Only a picture at the same scaled rect, in the same list, whose slot still exists, can be
  // painted over.
  if (lastPicture_ && lastPicture_->Rect == scaled && lastPicture_->List == currentList_ &&
      lastPicture_->At < currentList_->size() &&
      (cover == TovPictureCover::Opaque || SamePicture(lastPicture_->Index, pictureIndex))) {
    (*currentList_)[lastPicture_->At] = std::move(picture);
    lastPicture_->Index = pictureIndex;
    return;
  }
  // Remembers where this picture went, so the next one drawn at the same rect can replace it.
  lastPicture_ = TPlacedPicture{scaled, currentList_, currentList_->size(), pictureIndex};
  currentList_->push_back(std::move(picture));
}

void TovRTFDoc::DrawImage(const TGraphic& graphic, double x, double y) {
  int index = AddImage(graphic);
  double ppi = ScreenPixelsPerInch();
  // The size follows the screen's pixels per inch against 96: at 144 ppi a 100-pixel width spans
  // 150.
  PlacePicture({x, y, x + graphic.Width() * ppi / 96.0, y + graphic.Height() * ppi / 96.0}, index);
}

void TovRTFDoc::StretchDrawImage(const TovRect& rect, const TGraphic& graphic) {
  PlaceOverLastPicture(Scaled(rect), AddImage(graphic), TovPictureCover::Opaque);
}

void TovRTFDoc::StretchDrawPicture(const TovRect& rect, std::unique_ptr<TGraphic> picture, TovPictureCover cover) {
  // Before BeginDoc the picture is not kept and gets index -1.
  PlaceOverLastPicture(Scaled(rect), documentStarted_ ? KeepPicture(KeptGraphic(std::move(picture))) : -1, cover);
}

std::unique_ptr<TGraphic> TovRTFDoc::PackPicture(std::unique_ptr<TGraphic> picture) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(picture.get());
  // Only non-empty bitmaps are packed, and only when images are written as PNG.
  if (!bitmap || bitmap->Empty() || !WritesPixelsAsPng(GetImageSettings())) return picture;
  switch (bitmap->PixelFormat()) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit:
    case TPixelFormat::pf24bit: return std::make_unique<TovPngPicture>(*bitmap);
    case TPixelFormat::pf32bit:  // with an alpha channel its PNG keeps all four bytes
      // A 32-bit bitmap without alpha stays as it is.
      return bitmap->HasAlpha() ? std::make_unique<TovPngPicture>(*bitmap) : std::move(picture);
    default: return picture;  // its PNG would not give these pixels back
  }
}

void TovRTFDoc::StretchDrawImageIndex(const TovRect& rect, int pictureIndex) { PlacePicture(Scaled(rect), pictureIndex); }

void TovRTFDoc::AddShape(TovShapeKind kind, bool filled, std::span<const TovPoint> points) {
  auto shape = std::make_unique<TovRTFShapes>(filled, false, kind, *random_);
  shape->SetPoints(points);
  shape->SetPen(GetPen());
  if (filled) shape->SetBrush(GetBrush());
  currentList_->push_back(std::move(shape));
}

void TovRTFDoc::DrawLine(double x1, double y1, double x2, double y2) {
  const TovPoint points[] = {{x1, y1}, {x2, y2}};
  AddShape(TovShapeKind::skLine, false, points);
}

void TovRTFDoc::DrawRectangle(bool filled, double x1, double y1, double x2, double y2) {
  const TovPoint points[] = {{x1, y1}, {x2, y2}};
  AddShape(TovShapeKind::skRectangle, filled, points);
}

void TovRTFDoc::DrawRoundRect(bool filled, double x1, double y1, double x2, double y2, double x3, double y3) {
  const TovPoint points[] = {{x1, y1}, {x2, y2}, {x3, y3}};
  AddShape(TovShapeKind::skRoundRect, filled, points);
}

void TovRTFDoc::DrawEllipse(bool filled, double x1, double y1, double x2, double y2) {
  const TovPoint points[] = {{x1, y1}, {x2, y2}};
  AddShape(TovShapeKind::skEllipse, filled, points);
}

void TovRTFDoc::DrawPolygon(std::span<const TovPoint> points, bool filled) {
  AddShape(TovShapeKind::skPolygon, filled, points);
}

void TovRTFDoc::DrawPolyline(std::span<const TovPoint> points) { AddShape(TovShapeKind::skPolyline, false, points); }

void TovRTFDoc::DrawArc(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  const TovPoint points[] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
  AddShape(TovShapeKind::skArc, false, points);
}

int TovRTFDoc::AddParagraphStyle(const TFont& font, int color, const std::string& name) {
  return header_.AddParagraphStyle(font, color, name);
}

int TovRTFDoc::AddNumberedList(uint8_t numberFormat, uint8_t justification, uint8_t follow, int startNumber) {
  SetCurrentList(header_.AddNumberedList(numberFormat, justification, follow, startNumber));
  return currentListIndex_;
}

int TovRTFDoc::AddBulletedList(const TFont& bulletFont, char16_t bullet, uint8_t justification, uint8_t follow,
                               int startNumber) {
  SetCurrentList(header_.AddBulletedList(bulletFont, bullet, justification, follow, startNumber));
  return currentListIndex_;
}

void TovRTFDoc::SetCurrentList(int listIndex) {
  currentListIndex_ = listIndex;
  listActive_ = true;
}

void TovRTFDoc::EndList() { listActive_ = false; }

void TovRTFDoc::AddRunToParagraph(const std::u16string& text, double charSpacing, double tabPosition,
                                  const std::u16string* bookmarkName) {
  // A run is dropped unless the document was begun, a paragraph was opened and a current paragraph
  // remains.
  if (!documentStarted_ || !paragraphOpened_ || currentParagraph_ == nullptr) return;
  const TFont& font = GetFont();
  // Font and colour are registered in the header and referred to by index.
  int fontIndex = header_.AddFont(font);
  int colorIndex = header_.AddColor(font.Color);
  TovParagraphItem& item = currentParagraph_->Item();
  if (bookmarkName != nullptr)
    item.AddBookmarkedRun(text, fontIndex, colorIndex, font.Style, font.Size, font.Charset, charSpacing, tabPosition,
                          *bookmarkName);
  else
    item.AddRun(text, fontIndex, colorIndex, font.Style, font.Size, font.Charset, charSpacing, tabPosition);
}

void TovRTFDoc::WriteCellText(int cellIndex, const std::u16string& text) {
  currentCellIndex_ = cellIndex;
  AddRunToParagraph(text, 0, 0, nullptr);
}

double TovRTFDoc::WriteText(const std::u16string& text, double charSpacing, double tabPosition) {
  AddRunToParagraph(text, charSpacing * unitFactor_, tabPosition * unitFactor_, nullptr);
  return 0;
}

double TovRTFDoc::WriteBookmarkedText(const std::u16string& text, const std::u16string& bookmarkName,
                                      double charSpacing, double tabPosition) {
  GetBookmarkManager().AddBookmarkKind(bookmarkName, 3);
  AddRunToParagraph(text, charSpacing * unitFactor_, tabPosition * unitFactor_, &bookmarkName);
  return 0;
}

int TovRTFDoc::BeginTable(int columnCount, double left, double width) {
  DropOpenTable();
  openTable_ = std::make_unique<TovRTFTableItem>(header_, left * unitFactor_, width * unitFactor_);
  currentTable_ = openTable_.get();
  tableColumnCount_ = columnCount;
  inTable_ = true;
  return 0;
}

double TovRTFDoc::AddTableRow(double pixelHeight) {
  if (currentTable_ == nullptr) return kRowFailed;
  // The new row gets one cell for each column given to BeginTable.
  int row = currentTable_->AddTableRow(-1) - 1;
  for (int i = 0; i < tableColumnCount_; ++i) currentTable_->AddCell(row, -1);
  currentTable_->SetRowHeight(row, pixelHeight);
  return 0;
}

double TovRTFDoc::AddRow(double height) { return AddTableRow(height * unitFactor_); }

// A height of -1 leaves the row's height to its content.
double TovRTFDoc::AddAutoHeightRow() { return AddTableRow(-1); }

TovRTFCell& TovRTFDoc::LastRowCell(int cellIndex) {
  TovRTFRow& row = currentTable_->GetRow(currentTable_->RowCount() - 1);
  // The cell index is checked against the last row's cell count.
  CheckListIndex(cellIndex, row.size());
  return *row[static_cast<size_t>(cellIndex)];
}

TovRTFCell* TovRTFDoc::CellTakingBrushAndPen(int cellIndex) {
  if (currentTable_ == nullptr) return nullptr;
  // The current brush and pen are set on the cell as well as its size.
  TovRTFCell& cell = LastRowCell(cellIndex);
  cell.SetBrush(GetBrush());
  cell.SetPen(GetPen());
  return &cell;
}

void TovRTFDoc::SetCellWidth(int cellIndex, double width) {
  if (TovRTFCell* cell = CellTakingBrushAndPen(cellIndex)) cell->SetWidth(width * unitFactor_);
}

void TovRTFDoc::SetCellRight(int cellIndex, double right) {
  if (TovRTFCell* cell = CellTakingBrushAndPen(cellIndex)) cell->SetRight(right * unitFactor_);
}

void TovRTFDoc::EndTable() {
  if (openTable_) currentList_->push_back(std::move(openTable_));
  inTable_ = false;
}

// Header and footer calls switch currentList_ within the current section, and their End calls
// return it to the body.
void TovRTFDoc::BeginHeader() { currentList_ = &currentSection_->GetHeaderList(); }
void TovRTFDoc::EndHeader() { currentList_ = &currentSection_->GetBodyList(); }
void TovRTFDoc::BeginFooter() { currentList_ = &currentSection_->GetFooterList(); }
void TovRTFDoc::EndFooter() { currentList_ = &currentSection_->GetBodyList(); }

int TovRTFDoc::SaveEngineState() {
  // Before BeginDoc nothing is saved and -1 is returned; otherwise the state's index.
  if (!documentStarted_) return -1;
  TovEngineState state;
  state.Font = GetFont();
  state.Brush = GetBrush();
  state.Pen = GetPen();
  state.TextFormatting.Assign(GetTextFormatting());
  state.TextEffects = textEffects_;
  state.PageSettings.Assign(pageSettings_);
  engineStates_.push_back(std::move(state));
  return static_cast<int>(engineStates_.size()) - 1;
}

void TovRTFDoc::RestoreEngineState(int index) {
  if (!documentStarted_) return;
  int count = static_cast<int>(engineStates_.size());
  if (index < -1 || index >= count) throw EInvalidEngineState();
  // -1 restores the last state saved: with three saved, index 2.
  if (index == -1) index = count - 1;
  CheckListIndex(index, engineStates_.size());
  const TovEngineState& state = engineStates_[static_cast<size_t>(index)];
  SetFont(state.Font);
  SetPen(state.Pen);
  SetBrush(state.Brush);
  SetTextFormatting(state.TextFormatting);
  pageSettings_.Assign(state.PageSettings);
  textEffects_ = state.TextEffects;
}

void TovRTFDoc::ClearEngineStates() {
  // States are dropped when the document is finished.
  if (documentStarted_) engineStates_.clear();
}

}  // namespace orv
