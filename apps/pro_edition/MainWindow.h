#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QStyle>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BatchList.h"
#include "ConversionProcess.h"
#include "ReadingPDFsProcess.h"
#include "RenderingPageProcess.h"
#include "WebLinks.h"
#include "WebServiceClient.h"

class QAction;
class QCheckBox;
class QImage;
class QKeyEvent;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace orv {

namespace pdx {
class TPdxFacade;
}

class TDesktopShell;
class TFileNameEdit;
class TPreviewView;
class TUpdateCheckThread;
class TUserDialogs;

// The program's title: caption, registry key and single-instance lock name.
inline constexpr char kProEditionTitle[] = "Quenzor Orvandel Pro";

// The list's columns; the password rides on the path's cell.
enum class TListColumn : int { Path = 0, Pages = 1, Size = 2, PageRange = 3 };
// Data roles of a row's path cell.
inline constexpr int kPasswordRole = Qt::UserRole;
inline constexpr int kStatusRole = Qt::UserRole + 1;

struct TProFormSettings {
  // Where the engine program lives; its working folder.
  std::filesystem::path programFolder;
  TMakerHosts hosts;
  TServiceTimeouts serviceTimeouts;
};

// The pro edition's window: a batch list of PDF files, read through the pro
// engine on a worker, previewed page by page, converted by the outside
// engine program. Creation reads the registry; StartupFailed then says
// whether the program must end. Destruction stops every job and waits for
// it. Dialogs and shell are borrowed and must outlive the window.
class TMainForm : public QMainWindow, private TReadingHost, private TRenderingHost, private TConversionHost {
 public:
  TMainForm(TUserDialogs& dialogs, TDesktopShell& shell, TProFormSettings settings, QWidget* parent = nullptr);
  ~TMainForm() override;

  bool StartupFailed() const { return startupFailed_; }
  bool Reading() const { return reading_ != nullptr; }
  bool Converting() const { return conversion_ != nullptr; }
  bool Rendering() const { return rendering_ && rendering_->Running(); }
  int CurrentPage() const { return currentPage_; }
  const std::string& PreviewFile() const { return previewFile_; }

  // Adding files.
  void sBitBtnAddPDFClick();
  void sBitBtnAddFolderClick();
  void FilesDropped(const std::vector<std::string>& paths);
  void Openfilelist1Click();
  void Savefilelist1Click();
  void Defaultviewer1Click();
  // List commands.
  void sBitBtnRemoveClick();
  void sBitBtnClearClick();
  void Removeduplications1Click();
  void sButtonSelectAllClick();
  void sButtonDeselectAllClick();
  void sButtonInverseSelectionClick();
  void SelectForStatus(ItemStatus status);
  void sListViewPDFClick(int row, int column);
  void Settoall1Click();
  void Resetall1Click();
  // Preview.
  void ImagePDFFirstPageClick();
  void ImagePDFPrevPageClick();
  void ImagePDFNextPageClick();
  void ImagePDFLastPageClick();
  void sBitBtnPreviewPrevClick();
  void sBitBtnPreviewNextClick();
  // Hover: a picture shows its highlighted copy; the bar puts the normal ones back.
  void ImagePDFFirstPageMouseMove();
  void ImagePDFPrevPageMouseMove();
  void ImagePDFNextPageMouseMove();
  void ImagePDFLastPageMouseMove();
  void sPanel10MouseMove();
  // Conversion, help and About.
  void sBitBtnStartClick();
  void sFilenameEditOutputClick();
  void sBitBtnClearOutputClick();
  void sBitBtnAboutClick();
  void CommandLineClick();
  void Feedback1Click();
  void Website1Click();
  // One key event that may be a shortcut; true when it was one.
  bool FormShortCut(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildForm();
  void BuildMenu();
  QWidget* BuildListPanel();
  QWidget* BuildPreviewPanel();
  QToolButton* NewPagerPicture(const char* name, QStyle::StandardPixmap picture);
  QToolButton* HighlightedCopy(const QToolButton& picture, const char* name);
  QWidget* BuildOptionsPanel();
  QWidget* BuildOperations();
  void BuildStatusBar();
  void ConnectHandlers();

  void FormCreate();
  bool ReadInstallation();
  void CreatePreviewEngine();
  void FreePreviewEngine();
  void StartUpdateCheck();
  bool Idle() const { return !Reading() && !Converting(); }
  void FocusList();

  // Rows.
  int RowCount() const;
  int CheckedCount() const;
  bool Checked(int row) const;
  void SetChecked(int row, bool checked);
  std::string RowPath(int row) const;
  std::string RowPassword(int row) const;
  std::string RowRange(int row) const;
  void SetRowRange(int row, const std::string& range);
  void SetRowStatus(int row, ItemStatus status);
  void SetRowReason(int row, const std::string& reason);
  ItemStatus RowStatus(int row) const;
  int SelectedRow() const;
  std::vector<std::string> RowPaths() const;
  void CheckRows(const std::function<bool(int)>& checked);
  void DeleteRows(const std::function<bool(int)>& doomed);
  void UpdateListState();
  void UpdateGridLines();
  void StartReading(std::vector<std::string> files);
  std::vector<std::string> ReadableListEntries(std::vector<std::string> lines);
  void WarnNoPdfFiles();
  std::vector<std::string> GatherDropped(const std::vector<std::string>& paths) const;

  // Preview.
  void SelectPDFFromList();
  void StartRendering(const std::string& file, const std::string& password);
  void WaitForRendering();
  QImage DrawCurrentPage();
  void ShowRenderingFailure();
  void PreviewResize();
  void sDecimalSpinEditPDFPagerChange(int value);
  void SetPager(int page);
  void UpdatePagerState();
  void UpdatePreviewHint();
  void EmptyPreview();
  int PageCount() const;
  bool ArrowKey(const QKeyEvent& event);
  void PagerMouseMove(const QObject* watched);

  // Conversion.
  bool ConversionChecksPass();
  std::vector<TConversionRow> CheckedRows() const;
  TConversionOptions ConversionOptions() const;
  bool ReplaceExistingDocuments(const std::vector<TConversionRow>& rows, const TConversionOptions& options);
  void StartConversion(std::vector<TConversionRow> rows, TConversionOptions options);
  void SetControlsEnabled(bool enabled);
  void ShowStatusLabels(const char* processing);
  void HideStatusLabels();
  void ShowShortenedPath(const std::string& path);

  // TReadingHost
  void LockForReading() override;
  void UnlockAfterReading() override;
  void ShowReadingProgress(int percent, const std::string& path) override;
  void AddRow(const TReadRow& row) override;
  void ReadingFinished() override;
  // TRenderingHost
  void SetPageCount(int pages) override;
  void ShowRenderingError(const std::string& text) override;
  void DrawPreview(const std::string& errorText) override;
  void RenderingFinished() override {}
  // TConversionHost
  void LockUserInterface(int total) override;
  void UnlockUserInterface() override;
  void ShowCurrentRow(int row) override;
  void ShowRowStatus(int row, int status, bool uncheck, const std::string& reason) override;
  void ShowCurrentFile(const std::string& path) override;
  void ShowProgress(int started) override;
  void ShowErrorMessage(const std::string& text) override;
  void OpenOutputFolder(const std::string& folder) override;
  void ConversionFinished() override;

  TUserDialogs& dialogs_;
  TDesktopShell& shell_;
  TProFormSettings settings_;

  std::string installedVersion_ = "2.3";
  std::string website_;
  std::string webHost_;
  bool startupFailed_ = false;

  // Preview state: the window's thread only.
  std::string previewFile_;
  std::string previewPassword_;
  int currentPage_ = 1;
  // Whether the preview file opened in the preview engine: only then are its pages drawn.
  bool previewOpen_ = false;
  bool pagerAllowed_ = true;
  bool arrowToggle_ = true;
  std::unique_ptr<pdx::TPdxFacade> previewEngine_;
  // The four pager pictures as the window was made: first, previous, next, last.
  std::array<QIcon, 4> pagerPictures_;

  std::unique_ptr<TUpdateCheckThread> updateCheck_;
  // Jobs, declared last: they go first, while the window still stands.
  std::unique_ptr<TRenderingPageProcess> rendering_;
  std::unique_ptr<TReadingPDFsProcess> reading_;
  std::unique_ptr<TConversionProcess> conversion_;

  QMenu* PopupMenu1_ = nullptr;
  QAction* Openfilelist1_ = nullptr;
  QAction* Savefilelist1_ = nullptr;
  QAction* Defaultviewer1_ = nullptr;
  QAction* Showgrid1_ = nullptr;
  QAction* Video1_ = nullptr;
  QTabWidget* sPageControl_ = nullptr;
  QPushButton* sBitBtnAddPDF_ = nullptr;
  QPushButton* sBitBtnAddFolder_ = nullptr;
  QPushButton* sBitBtnRemove_ = nullptr;
  QPushButton* sBitBtnClear_ = nullptr;
  QPushButton* sBitBtnHelp_ = nullptr;
  QPushButton* sBitBtnAbout_ = nullptr;
  QTableWidget* sListViewPDF_ = nullptr;
  QWidget* sPanel1_ = nullptr;
  QPushButton* sButtonSelectAll_ = nullptr;
  QPushButton* sButtonDeselectAll_ = nullptr;
  QPushButton* sButtonInverseSelection_ = nullptr;
  QLabel* sLabelListInfo_ = nullptr;
  QLabel* sPanelContent_ = nullptr;
  TPreviewView* tImage32Preview_ = nullptr;
  QPushButton* sBitBtnPreviewPrev_ = nullptr;
  QPushButton* sBitBtnPreviewNext_ = nullptr;
  QToolButton* ImagePDFFirstPage_ = nullptr;
  QToolButton* ImagePDFPrevPage_ = nullptr;
  QToolButton* ImagePDFNextPage_ = nullptr;
  QToolButton* ImagePDFLastPage_ = nullptr;
  QToolButton* ImagePDFFirstPageBorder_ = nullptr;
  QToolButton* ImagePDFPrevPageBorder_ = nullptr;
  QToolButton* ImagePDFNextPagebBorder_ = nullptr;
  QToolButton* ImagePDFLastPageBorder_ = nullptr;
  QWidget* sPanel10_ = nullptr;
  QSpinBox* sDecimalSpinEditPDFPager_ = nullptr;
  QLabel* sLabelZoom_ = nullptr;
  QToolButton* sBitBtnClearOutput_ = nullptr;
  TFileNameEdit* sFilenameEditOutput_ = nullptr;
  QCheckBox* sCheckBoxOpen_ = nullptr;
  QRadioButton* sRadioButtonFormatted_ = nullptr;
  QRadioButton* sRadioButtonWithTabs_ = nullptr;
  QCheckBox* sCheckBoxIncludeImages_ = nullptr;
  QCheckBox* sCheckBoxStopOnError_ = nullptr;
  QPushButton* sBitBtnStart_ = nullptr;
  QProgressBar* sGaugeProcess_ = nullptr;
  QLabel* sLabelFXProcessing_ = nullptr;
  QLabel* sLabelFXCurrentPDF_ = nullptr;
  QLabel* sLabelFXWebpage_ = nullptr;
};

}  // namespace orv
