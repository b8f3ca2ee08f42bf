/*
 * Builds and drives the pro edition's main window: a list of checkable PDF rows, a preview pane
 * with a page pager, the output and Word options, and a status bar. It starts three background
 * jobs — reading PDFs into rows, rendering a preview page, and converting the checked rows — and
 * serves as each job's host, so results come back through methods of this class. Each row's data
 * lives in its list items: the path, password and status sit in column 0. The conversion receives
 * copies of that data. Shortcuts, drops and pager hovering all go through eventFilter.
 */
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Colorize.h"
#include "DesktopShell.h"
#include "ExistingDocuments.h"
#include "FileNameEdit.h"
#include "PdxFacade.h"
#include "PreviewView.h"
#include "ProgramText.h"
#include "RegistryAccess.h"
#include "Streams.h"
#include "TextHelpers.h"
#include "UpdateCheckThread.h"
#include "UserDialogs.h"
#include "WindowParts.h"

namespace orv {

namespace {

// Each filter is a description and a pattern joined by a bar.
constexpr char kPdfFilter[] = "Portable Document Format (*.pdf)|*.pdf";
constexpr char kListFilter[] = "List Text File (*.lst)|*.lst";
constexpr char kNoPdfFiles[] = "Could not found PDF files!";
constexpr char kRenderingError[] = "Rendering error!";
constexpr char kClickToPreview[] = "Click on the list to preview";
constexpr char kStopNotice[] = "Process will terminated after the current document conversion!";
constexpr uint32_t kListBackground = 0xFFF5EB;  // red 235, green 245, blue 255
// The alternate row is 96% of each channel: red 235, green 245 and blue 255 become 226, 235 and
// 245.
constexpr int kAlternateRowPercent = 96;
constexpr int kInfoLabelMargin = 8;
// How many leading characters of a long path ShowShortenedPath keeps.
constexpr int kPathHeadLength = 12;
// Starting widths of the path, pages, size and page range columns; the last column also stretches.
const int kColumnWidths[] = {317, 50, 50, 100};

// Red is the lowest byte and blue the third, the same layout ScaleColor uses.
QColor FromColorRef(uint32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

// A round mark per status: grey waiting, blue converting, green successful,
// red unsuccessful; a row with a password carries a small gold dot.
QIcon StatusIcon(ItemStatus status) {
  static const QColor kColours[] = {QColor(150, 150, 150), QColor(40, 110, 210), QColor(40, 160, 70),
                                    QColor(200, 50, 50)};
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The status counts two per state, even without a password and odd with one, as the conversion's
  // TRowState writes it. Status 5 picks colour 5 / 2 = 2, green, and its odd bit adds the gold
  // dot.
  painter.setBrush(kColours[static_cast<int>(status) / 2]);
  painter.drawEllipse(QRectF(2, 2, 12, 12));
  if ((static_cast<int>(status) & 1) != 0) {
    painter.setBrush(QColor(230, 180, 30));
    painter.drawEllipse(QRectF(9, 9, 7, 7));
  }
  return QIcon(picture);
}

// The picture on a lit ground inside a frame: the pager's hover look.
QIcon HighlightedPicture(const QIcon& normal, QSize size) {
  QPixmap picture(size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(QColor(40, 110, 210));
  painter.setBrush(QColor(205, 225, 250));
  // The half-pixel offsets place the one-pixel frame on whole pixels inside the picture.
  painter.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
  // The normal picture is painted over the ground, so the highlight shows only through its
  // transparent parts.
  normal.paint(&painter, QRect(QPoint(0, 0), size));
  return QIcon(picture);
}

std::string ReadWholeFile(const std::string& path) {
  // Binary mode reads the bytes unchanged; splitting into lines is left to ListFileLines.
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Cannot open file \"" + path + "\".");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The user's old list stays whole until the new one is written out.
void WriteWholeFile(const std::string& path, const std::string& text) {
  // The temporary file sits beside the list, so the rename stays within one folder.
  const std::string partial = path + ".part";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    // A failed open, write or flush all report the target's name, not the name of the .part file.
    if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush())
      throw std::runtime_error("Cannot create file \"" + path + "\".");
  }
  std::error_code error;
  // The error_code form of rename reports a failure instead of throwing. The leftover .part file
  // is then removed before the error is thrown.
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial, error);
    throw std::runtime_error("Cannot create file \"" + path + "\".");
  }
}

}  // namespace

// Build, wire, then initialise: ConnectHandlers and FormCreate both use widgets that only exist
// once BuildForm has made them.
TMainForm::TMainForm(TUserDialogs& dialogs, TDesktopShell& shell, TProFormSettings settings, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), shell_(shell), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kProEditionTitle));
  BuildForm();
  ConnectHandlers();
  FormCreate();
}

TMainForm::~TMainForm() {
  // From here on, no event goes through eventFilter to this window.
  qApp->removeEventFilter(this);
  // The check goes first: no upgrade question may come up while the jobs'
  // last calls are handled below.
  updateCheck_.reset();
  // Every job ends while the window still stands: their last calls to it
  // are handled while they are waited for.
  if (auto conversion = std::move(conversion_)) conversion->Stop();
  // Each job is moved out of its member before it ends, so the member is already null.
  // ReadingFinished and ConversionFinished then see null and return instead of scheduling a reset.
  if (auto reading = std::move(reading_)) reading->Stop();
  // Rendering is waited for rather than stopped; FreePreviewEngine frees the engine it draws with
  // only afterwards.
  if (auto rendering = std::move(rendering_)) rendering->Wait();
  FreePreviewEngine();
}

// ---- form -------------------------------------------------------------

void TMainForm::BuildForm() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->addWidget(BuildOperations());
  auto* split = new QSplitter(Qt::Horizontal);
  split->addWidget(BuildListPanel());
  auto* right = new QWidget;
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  rightColumn->addWidget(BuildPreviewPanel(), 1);
  rightColumn->addWidget(BuildOptionsPanel());
  split->addWidget(right);
  // The list side gets 3 parts of any spare width, and the preview side gets 2.
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  column->addWidget(split, 1);
  setCentralWidget(central);
  BuildStatusBar();
  BuildMenu();
  resize(1000, 640);
  // Centres the window on its screen's available area, when it has a screen.
  if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
}

void TMainForm::BuildMenu() {
  PopupMenu1_ = Named(new QMenu(this), "PopupMenu1");
  QMenu* file = Named(PopupMenu1_->addMenu(QStringLiteral("File")), "File1");
  // Menu items click the matching buttons, so each command has a single handler. A disabled button
  // ignores click(), which makes these items do nothing while the controls are locked.
  connect(AddAction(file, "AddPDF1", "Add PDF", "Ctrl+A"), &QAction::triggered, sBitBtnAddPDF_, &QPushButton::click);
  connect(AddAction(file, "AddFolder1", "Add Folder", "Ctrl+F"), &QAction::triggered, sBitBtnAddFolder_,
          &QPushButton::click);
  Openfilelist1_ = AddAction(file, "Openfilelist1", "Open file list", "Ctrl+O");
  Savefilelist1_ = AddAction(file, "Savefilelist1", "Save file list", "Ctrl+S");
  // Enabled only once the list has rows; UpdateListState keeps it that way.
  Savefilelist1_->setEnabled(false);
  Defaultviewer1_ = AddAction(file, "Defaultviewer1", "Default viewer", "Ctrl+V");
  connect(Openfilelist1_, &QAction::triggered, this, &TMainForm::Openfilelist1Click);
  connect(Savefilelist1_, &QAction::triggered, this, &TMainForm::Savefilelist1Click);
  connect(Defaultviewer1_, &QAction::triggered, this, &TMainForm::Defaultviewer1Click);
  connect(AddAction(file, "StartConversion1", "Start Conversion"), &QAction::triggered, sBitBtnStart_,
          &QPushButton::click);
  file->addSeparator();
  connect(AddAction(file, "Exit1", "Exit", "Ctrl+W"), &QAction::triggered, this, &QWidget::close);

  QMenu* edit = Named(PopupMenu1_->addMenu(QStringLiteral("Edit")), "Edit1");
  connect(AddAction(edit, "Selectall1", "Select all"), &QAction::triggered, sButtonSelectAll_, &QPushButton::click);
  connect(AddAction(edit, "Deselectall1", "Deselect all"), &QAction::triggered, sButtonDeselectAll_,
          &QPushButton::click);
  connect(AddAction(edit, "Inverseselections1", "Inverse selections"), &QAction::triggered, sButtonInverseSelection_,
          &QPushButton::click);
  QMenu* forStatus = Named(edit->addMenu(QStringLiteral("Select for status")), "Sp1");
  connect(AddAction(forStatus, "Successful1", "Successful"), &QAction::triggered, this,
          [this] { SelectForStatus(ItemStatus::Successful); });
  connect(AddAction(forStatus, "Unsuccessfull1", "Unsuccessful"), &QAction::triggered, this,
          [this] { SelectForStatus(ItemStatus::Unsuccessful); });
  connect(AddAction(forStatus, "Waiting1", "Waiting"), &QAction::triggered, this,
          [this] { SelectForStatus(ItemStatus::Waiting); });
  edit->addSeparator();
  connect(AddAction(edit, "Removeduplications1", "Remove duplications"), &QAction::triggered, this,
          &TMainForm::Removeduplications1Click);
  connect(AddAction(edit, "Removeselects1", "Remove selected"), &QAction::triggered, sBitBtnRemove_,
          &QPushButton::click);
  connect(AddAction(edit, "Clearlist1", "Clear list"), &QAction::triggered, sBitBtnClear_, &QPushButton::click);
  QMenu* range = Named(edit->addMenu(QStringLiteral("Page range")), "PageRange1");
  connect(AddAction(range, "Settoall1", "Set to all..."), &QAction::triggered, this, &TMainForm::Settoall1Click);
  connect(AddAction(range, "Resetall1", "Reset all"), &QAction::triggered, this, &TMainForm::Resetall1Click);
  edit->addSeparator();
  Showgrid1_ = AddAction(edit, "Showgrid1", "Show grid");
  Showgrid1_->setCheckable(true);
  Showgrid1_->setChecked(true);
  // Grid lines appear only when this item is checked and the list has rows.
  connect(Showgrid1_, &QAction::triggered, this, [this] { UpdateGridLines(); });

  QMenu* help = Named(PopupMenu1_->addMenu(QStringLiteral("Help")), "Help1");
  connect(AddAction(help, "Website1", "Website"), &QAction::triggered, this, &TMainForm::Website1Click);
  Video1_ = AddAction(help, "Video1", "Video tutorial");
  // Stays hidden until the update check's first callback shows it.
  Video1_->setVisible(false);
  connect(Video1_, &QAction::triggered, this, [this] { shell_.OpenInShell(VideoTutorialLink(website_)); });
  connect(AddAction(help, "Feedback1", "Feedback"), &QAction::triggered, this, &TMainForm::Feedback1Click);
  connect(AddAction(help, "CommandLine", "Command-line"), &QAction::triggered, this, &TMainForm::CommandLineClick);
  connect(AddAction(help, "About1", "About", "Ctrl+B"), &QAction::triggered, sBitBtnAbout_, &QPushButton::click);
  // Shortcuts are shown in the menu only: the window's key handling acts on them.
  for (QAction* action : PopupMenu1_->findChildren<QAction*>()) action->setShortcutContext(Qt::WidgetShortcut);
}

QWidget* TMainForm::BuildOperations() {
  sPageControl_ = Named(new QTabWidget, "sPageControl");
  // Tab 0 has no page. Clicking it pops up this menu, and the view returns to tab 1 (see
  // ConnectHandlers).
  sPageControl_->addTab(new QWidget, QStringLiteral("Menu        "));
  auto* operations = new QWidget;
  auto* row = new QHBoxLayout(operations);
  sBitBtnAddPDF_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), "Add PDF"), "sBitBtnAddPDF");
  sBitBtnAddFolder_ =
      Named(new QPushButton(style()->standardIcon(QStyle::SP_DirIcon), "Add Folder"), "sBitBtnAddFolder");
  sBitBtnRemove_ =
      Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogDiscardButton), "Remove"), "sBitBtnRemove");
  sBitBtnClear_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "Clear"), "sBitBtnClear");
  sBitBtnHelp_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), "Help"), "sBitBtnHelp");
  sBitBtnAbout_ =
      Named(new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxInformation), "About"), "sBitBtnAbout");
  for (QPushButton* big : {sBitBtnAddPDF_, sBitBtnAddFolder_, sBitBtnRemove_, sBitBtnClear_, sBitBtnHelp_,
                           sBitBtnAbout_}) {
    big->setMinimumHeight(36);
    row->addWidget(big);
  }
  row->addStretch(1);
  sPageControl_->addTab(operations, QStringLiteral("Operations   "));
  sPageControl_->setCurrentIndex(1);
  // Capping the tab widget at its natural height leaves the spare height to the splitter below it.
  sPageControl_->setMaximumHeight(sPageControl_->sizeHint().height());
  return sPageControl_;
}

QWidget* TMainForm::BuildListPanel() {
  sPanel1_ = Named(new QWidget, "sPanel1");
  auto* column = new QVBoxLayout(sPanel1_);
  column->setContentsMargins(0, 0, 0, 0);
  // The item in column 0 holds the path, check box and status icon, with the password and status
  // in data roles. Columns 1 to 3 show pages, size and page range.
  sListViewPDF_ = Named(new QTableWidget(0, 4), "sListViewPDF");
  sListViewPDF_->setHorizontalHeaderLabels({"Input PDF File", "Pages", "Size", "Page Range"});
  for (int i = 0; i < 4; ++i) sListViewPDF_->setColumnWidth(i, kColumnWidths[i]);
  sListViewPDF_->horizontalHeader()->setStretchLastSection(true);
  sListViewPDF_->verticalHeader()->hide();
  sListViewPDF_->setWordWrap(false);
  sListViewPDF_->setTextElideMode(Qt::ElideMiddle);
  sListViewPDF_->setSelectionBehavior(QAbstractItemView::SelectRows);
  sListViewPDF_->setSelectionMode(QAbstractItemView::SingleSelection);
  // No cell is edited in place; sListViewPDFClick sets the page range through a dialog instead.
  sListViewPDF_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows must keep their places: a row's index goes to the conversion and comes back in
  // ShowRowStatus.
  sListViewPDF_->setSortingEnabled(false);
  sListViewPDF_->setAlternatingRowColors(true);
  QPalette colours = sListViewPDF_->palette();
  colours.setColor(QPalette::Base, FromColorRef(kListBackground));
  colours.setColor(QPalette::AlternateBase, FromColorRef(ScaleColor(kListBackground, kAlternateRowPercent)));
  // The selection stays visible when the list has no focus.
  colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::HighlightedText));
  sListViewPDF_->setPalette(colours);
  // Drops arrive on the viewport, which this window filters. eventFilter accepts the drag and
  // reads the dropped URLs.
  sListViewPDF_->setAcceptDrops(true);
  sListViewPDF_->viewport()->setAcceptDrops(true);
  sListViewPDF_->viewport()->installEventFilter(this);
  column->addWidget(sListViewPDF_, 1);

  auto* buttons = new QHBoxLayout;
  sButtonSelectAll_ = Named(new QPushButton("Select all"), "sButtonSelectAll", "Select all PDFs");
  sButtonDeselectAll_ = Named(new QPushButton("Deselect all"), "sButtonDeselectAll", "Deselect all PDFs");
  sButtonInverseSelection_ = Named(new QPushButton("Inverse selections"), "sButtonInverseSelection");
  sLabelListInfo_ = Named(new QLabel("0 / 0"), "sLabelListInfo", "Selected / All PDF files");
  sLabelListInfo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  sLabelListInfo_->setContentsMargins(0, 0, kInfoLabelMargin, 0);
  for (QPushButton* button : {sButtonSelectAll_, sButtonDeselectAll_, sButtonInverseSelection_})
    buttons->addWidget(button);
  buttons->addWidget(sLabelListInfo_, 1);
  column->addLayout(buttons);
  return sPanel1_;
}

QWidget* TMainForm::BuildPreviewPanel() {
  auto* group = Named(new QGroupBox("Preview document page"), "sGroupBoxPreview");
  auto* column = new QVBoxLayout(group);
  // The panel's caption carries the preview hint behind the view.
  sPanelContent_ = Named(new QLabel, "sPanelContent");
  sPanelContent_->setAlignment(Qt::AlignCenter);
  sPanelContent_->setMinimumSize(200, 200);
  // The view sits in a grid on top of the label, so the label's text shows only while the view is
  // hidden.
  auto* stack = new QGridLayout(sPanelContent_);
  stack->setContentsMargins(0, 0, 0, 0);
  tImage32Preview_ = new TPreviewView;
  tImage32Preview_->hide();
  stack->addWidget(tImage32Preview_, 0, 0);
  column->addWidget(sPanelContent_, 1);

  sPanel10_ = Named(new QWidget, "sPanel10");
  // Mouse tracking lets a plain move over the pager row reach eventFilter, which then restores the
  // normal pictures.
  sPanel10_->setMouseTracking(true);
  auto* row = new QHBoxLayout(sPanel10_);
  row->setContentsMargins(0, 0, 0, 0);
  sBitBtnPreviewPrev_ = Named(new QPushButton("<<"), "sBitBtnPreviewPrev", "Previous document");
  sBitBtnPreviewNext_ = Named(new QPushButton(">>"), "sBitBtnPreviewNext", "Next document");
  ImagePDFFirstPage_ = NewPagerPicture("ImagePDFFirstPage", QStyle::SP_MediaSkipBackward);
  ImagePDFPrevPage_ = NewPagerPicture("ImagePDFPrevPage", QStyle::SP_MediaSeekBackward);
  ImagePDFNextPage_ = NewPagerPicture("ImagePDFNextPage", QStyle::SP_MediaSeekForward);
  ImagePDFLastPage_ = NewPagerPicture("ImagePDFLastPage", QStyle::SP_MediaSkipForward);
  // Hidden copies holding the highlighted pictures; a hover swaps a copy's icon onto its visible
  // button.
  ImagePDFFirstPageBorder_ = HighlightedCopy(*ImagePDFFirstPage_, "ImagePDFFirstPageBorder");
  ImagePDFPrevPageBorder_ = HighlightedCopy(*ImagePDFPrevPage_, "ImagePDFPrevPageBorder");
  ImagePDFNextPagebBorder_ = HighlightedCopy(*ImagePDFNextPage_, "ImagePDFNextPagebBorder");
  ImagePDFLastPageBorder_ = HighlightedCopy(*ImagePDFLastPage_, "ImagePDFLastPageBorder");
  sDecimalSpinEditPDFPager_ = Named(new QSpinBox, "sDecimalSpinEditPDFPager");
  // The range stays 1 to 1 until SetPageCount learns the page count.
  sDecimalSpinEditPDFPager_->setRange(1, 1);
  sDecimalSpinEditPDFPager_->setValue(1);
  sLabelZoom_ = Named(new QLabel, "sLabelZoom");
  row->addWidget(sBitBtnPreviewPrev_);
  for (QToolButton* picture : {ImagePDFFirstPage_, ImagePDFPrevPage_}) row->addWidget(picture);
  row->addWidget(sDecimalSpinEditPDFPager_);
  for (QToolButton* picture : {ImagePDFNextPage_, ImagePDFLastPage_}) row->addWidget(picture);
  row->addWidget(sLabelZoom_, 1);
  row->addWidget(sBitBtnPreviewNext_);
  // The hidden copies join the row only so that they belong to the pager panel.
  for (QToolButton* copy : {ImagePDFFirstPageBorder_, ImagePDFPrevPageBorder_, ImagePDFNextPagebBorder_,
                            ImagePDFLastPageBorder_})
    row->addWidget(copy);
  column->addWidget(sPanel10_);
  return group;
}

QToolButton* TMainForm::NewPagerPicture(const char* name, QStyle::StandardPixmap picture) {
  auto* button = Named(new QToolButton, name);
  button->setIcon(style()->standardIcon(picture));
  // Moves without a pressed button reach the hover handlers.
  button->setMouseTracking(true);
  return button;
}

QToolButton* TMainForm::HighlightedCopy(const QToolButton& picture, const char* name) {
  auto* copy = Named(new QToolButton, name);
  // Built from the button's current icon and icon size, so it must run after NewPagerPicture.
  copy->setIcon(HighlightedPicture(picture.icon(), picture.iconSize()));
  copy->hide();
  return copy;
}

QWidget* TMainForm::BuildOptionsPanel() {
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  auto* output = Named(new QGroupBox("Output Folder"), "sGroupBoxOutput");
  auto* outputRow = new QHBoxLayout(output);
  sBitBtnClearOutput_ = Named(new QToolButton, "sBitBtnClearOutput", "Clear output field");
  sBitBtnClearOutput_->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
  sFilenameEditOutput_ = Named(new TFileNameEdit, "sFilenameEditOutput");
  sFilenameEditOutput_->SetNamesFolder();
  sCheckBoxOpen_ = Named(new QCheckBox("Open"), "sCheckBoxOpen", "Open folder after conversion");
  sCheckBoxOpen_->setChecked(true);
  outputRow->addWidget(sBitBtnClearOutput_);
  outputRow->addWidget(sFilenameEditOutput_, 1);
  outputRow->addWidget(sCheckBoxOpen_);
  column->addWidget(output);

  auto* properties = Named(new QGroupBox("Word Document Properties"), "sGroupBoxProperties");
  auto* grid = new QGridLayout(properties);
  sRadioButtonFormatted_ = Named(new QRadioButton("Formatted"), "sRadioButtonFormatted");
  // Formatted is the default. ConversionOptions reads only With Tabs, and that one value decides
  // formattedWithTabs.
  sRadioButtonFormatted_->setChecked(true);
  sRadioButtonWithTabs_ = Named(new QRadioButton("With Tabs"), "sRadioButtonWithTabs");
  sCheckBoxIncludeImages_ = Named(new QCheckBox("Include Images"), "sCheckBoxIncludeImages");
  sCheckBoxIncludeImages_->setChecked(true);
  sCheckBoxStopOnError_ = Named(new QCheckBox("Stop on error"), "sCheckBoxStopOnError");
  sBitBtnStart_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), "Start"), "sBitBtnStart");
  sBitBtnStart_->setMinimumHeight(48);
  grid->addWidget(sRadioButtonFormatted_, 0, 0);
  grid->addWidget(sRadioButtonWithTabs_, 1, 0);
  grid->addWidget(sCheckBoxIncludeImages_, 0, 1);
  grid->addWidget(sCheckBoxStopOnError_, 1, 1);
  // Start spans both rows of the third column.
  grid->addWidget(sBitBtnStart_, 0, 2, 2, 1);
  column->addWidget(properties);
  return panel;
}

void TMainForm::BuildStatusBar() {
  statusBar()->setSizeGripEnabled(false);
  sGaugeProcess_ = NewStatusGauge();
  sGaugeProcess_->setMaximumWidth(160);
  statusBar()->addWidget(sGaugeProcess_);
  sLabelFXProcessing_ = Named(new QLabel("Processing:"), "sLabelFXProcessing");
  sLabelFXCurrentPDF_ = Named(new QLabel, "sLabelFXCurrentPDF");
  // Shown only during reading or conversion, by ShowStatusLabels.
  sLabelFXProcessing_->hide();
  sLabelFXCurrentPDF_->hide();
  statusBar()->addWidget(sLabelFXProcessing_);
  statusBar()->addWidget(sLabelFXCurrentPDF_, 1);
  sLabelFXWebpage_ = Named(new QLabel, "sLabelFXWebpage");
  // Rich text turns the host name into a link; FormCreate escapes the name before inserting it.
  sLabelFXWebpage_->setTextFormat(Qt::RichText);
  statusBar()->addPermanentWidget(sLabelFXWebpage_);
}

void TMainForm::ConnectHandlers() {
  connect(sBitBtnAddPDF_, &QPushButton::clicked, this, &TMainForm::sBitBtnAddPDFClick);
  connect(sBitBtnAddFolder_, &QPushButton::clicked, this, &TMainForm::sBitBtnAddFolderClick);
  connect(sBitBtnRemove_, &QPushButton::clicked, this, &TMainForm::sBitBtnRemoveClick);
  connect(sBitBtnClear_, &QPushButton::clicked, this, &TMainForm::sBitBtnClearClick);
  // Help takes the focus to the list, then opens the website.
  connect(sBitBtnHelp_, &QPushButton::clicked, this, [this] {
    FocusList();
    Website1Click();
  });
  connect(sBitBtnAbout_, &QPushButton::clicked, this, &TMainForm::sBitBtnAboutClick);
  connect(sButtonSelectAll_, &QPushButton::clicked, this, &TMainForm::sButtonSelectAllClick);
  connect(sButtonDeselectAll_, &QPushButton::clicked, this, &TMainForm::sButtonDeselectAllClick);
  connect(sButtonInverseSelection_, &QPushButton::clicked, this, &TMainForm::sButtonInverseSelectionClick);
  connect(sBitBtnPreviewPrev_, &QPushButton::clicked, this, &TMainForm::sBitBtnPreviewPrevClick);
  connect(sBitBtnPreviewNext_, &QPushButton::clicked, this, &TMainForm::sBitBtnPreviewNextClick);
  connect(ImagePDFFirstPage_, &QToolButton::clicked, this, &TMainForm::ImagePDFFirstPageClick);
  connect(ImagePDFPrevPage_, &QToolButton::clicked, this, &TMainForm::ImagePDFPrevPageClick);
  connect(ImagePDFNextPage_, &QToolButton::clicked, this, &TMainForm::ImagePDFNextPageClick);
  connect(ImagePDFLastPage_, &QToolButton::clicked, this, &TMainForm::ImagePDFLastPageClick);
  connect(sDecimalSpinEditPDFPager_, &QSpinBox::valueChanged, this, &TMainForm::sDecimalSpinEditPDFPagerChange);
  connect(sBitBtnStart_, &QPushButton::clicked, this, &TMainForm::sBitBtnStartClick);
  sFilenameEditOutput_->SetOnClick([this] { sFilenameEditOutputClick(); });
  // The tool tip shows the whole output path even when the field is too narrow to.
  connect(sFilenameEditOutput_, &QLineEdit::textChanged, this,
          [this](const QString& text) { sFilenameEditOutput_->setToolTip(text); });
  connect(sBitBtnClearOutput_, &QToolButton::clicked, this, &TMainForm::sBitBtnClearOutputClick);
  connect(sLabelFXWebpage_, &QLabel::linkActivated, this, &TMainForm::Website1Click);
  connect(sListViewPDF_, &QTableWidget::cellClicked, this, &TMainForm::sListViewPDFClick);
  // Only the path column counts: its check box changing alters the checked count.
  connect(sListViewPDF_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == static_cast<int>(TListColumn::Path)) UpdateListState();
  });
  // A new selection refreshes the list state first, then starts previewing the selected row.
  connect(sListViewPDF_, &QTableWidget::itemSelectionChanged, this, [this] {
    UpdateListState();
    SelectPDFFromList();
  });
  // Tab 0 works as a menu button. The popup opens below the tab, and the switch back to tab 1
  // waits for the next turn of the event loop, after the tab bar has finished handling the click.
  connect(sPageControl_->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
    if (index != 0) return;
    PopupMenu1_->popup(sPageControl_->mapToGlobal(sPageControl_->tabBar()->tabRect(0).bottomLeft()));
    QTimer::singleShot(0, this, [this] { sPageControl_->setCurrentIndex(1); });
  });
  tImage32Preview_->SetOnResize([this] { PreviewResize(); });
  // A single application-wide filter sees the key events of every widget; eventFilter keeps only
  // those belonging to this window.
  qApp->installEventFilter(this);
}

// ---- creation ---------------------------------------------------------

void TMainForm::FormCreate() {
  // A failed ReadInstallation only marks the start as failed: building continues, but no update
  // check starts.
  if (!ReadInstallation()) startupFailed_ = true;
  CreatePreviewEngine();
  webHost_ = settings_.hosts.WebHostFor(website_);
  sLabelFXWebpage_->setText(QStringLiteral("<a href=\"#\">") + FromProgramText(webHost_).toHtmlEscaped() +
                            QStringLiteral("</a>"));
  QPalette nearBlack = sBitBtnStart_->palette();
  nearBlack.setColor(QPalette::ButtonText, QColor(13, 13, 15));
  sBitBtnStart_->setPalette(nearBlack);
  sLabelZoom_->clear();
  previewFile_.clear();
  sLabelListInfo_->setText(QStringLiteral("0 / 0"));
  UpdateGridLines();
  UpdatePagerState();
  UpdatePreviewHint();
  // The normal pager pictures are kept here so that sPanel10MouseMove can restore them after a
  // hover swap.
  pagerPictures_ = {ImagePDFFirstPage_->icon(), ImagePDFPrevPage_->icon(), ImagePDFNextPage_->icon(),
                    ImagePDFLastPage_->icon()};
  // The program ends at once after a failed start: no check may outlive it.
  if (!startupFailed_) StartUpdateCheck();
}

bool TMainForm::ReadInstallation() {
  // The qualified name calls the namespace function of the same name instead of recursing into
  // this member.
  return orv::ReadInstallation(dialogs_, this, kProProductKey, installedVersion_, website_);
}

void TMainForm::StartUpdateCheck() {
  // The first callback reveals the video tutorial item; the second asks about an upgrade using the
  // prompt the check supplies.
  TUpdateCheckThread::TCallbacks callbacks{
      [this] { Video1_->setVisible(true); },
      [this](const std::string& prompt) { AskForUpgrade(dialogs_, shell_, this, prompt, website_); },
  };
  updateCheck_ = std::make_unique<TUpdateCheckThread>(this, kProEditionProfile, settings_.hosts.main,
                                                      installedVersion_, std::move(callbacks),
                                                      settings_.serviceTimeouts);
  updateCheck_->Start();
}

void TMainForm::CreatePreviewEngine() { previewEngine_ = std::make_unique<pdx::TPdxFacade>(); }

// A render in progress uses the engine, so it is waited for before the engine is destroyed.
void TMainForm::FreePreviewEngine() {
  WaitForRendering();
  previewEngine_.reset();
}

void TMainForm::FocusList() {
  // A conversion keeps the list disabled; it takes the focus for a moment.
  const bool wasEnabled = sListViewPDF_->isEnabled();
  // A disabled widget cannot take the focus, hence the brief enabling; the old state returns at
  // once.
  sListViewPDF_->setEnabled(true);
  sListViewPDF_->setFocus();
  sListViewPDF_->setEnabled(wasEnabled);
}

void TMainForm::resizeEvent(QResizeEvent* event) { QMainWindow::resizeEvent(event); }

// ---- rows -------------------------------------------------------------

int TMainForm::RowCount() const { return sListViewPDF_->rowCount(); }

// AddRow gives every row an item in column 0, and these accessors use it without checking.
bool TMainForm::Checked(int row) const { return sListViewPDF_->item(row, 0)->checkState() == Qt::Checked; }

void TMainForm::SetChecked(int row, bool checked) {
  sListViewPDF_->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TMainForm::CheckedCount() const {
  int count = 0;
  for (int row = 0; row < RowCount(); ++row) count += Checked(row) ? 1 : 0;
  return count;
}

// previewFile_ is also taken from RowPath, so both sides of a comparison use the same native form.
std::string TMainForm::RowPath(int row) const { return ToNativePath(sListViewPDF_->item(row, 0)->text()); }

std::string TMainForm::RowPassword(int row) const {
  // The password lives in a data role of column 0 and never in a visible cell.
  return ToProgramText(sListViewPDF_->item(row, 0)->data(kPasswordRole).toString());
}

std::string TMainForm::RowRange(int row) const {
  return ToProgramText(sListViewPDF_->item(row, static_cast<int>(TListColumn::PageRange))->text());
}

void TMainForm::SetRowRange(int row, const std::string& range) {
  sListViewPDF_->item(row, static_cast<int>(TListColumn::PageRange))->setText(FromProgramText(range));
}

ItemStatus TMainForm::RowStatus(int row) const {
  return static_cast<ItemStatus>(sListViewPDF_->item(row, 0)->data(kStatusRole).toInt());
}

// The failure's text stays with its row, whether or not a box showed it.
void TMainForm::SetRowReason(int row, const std::string& reason) {
  // Trimmed first; an empty reason clears the tool tips.
  const QString text = FromShownText(std::string(TrimBlanks(reason)));
  // Every cell of the row gets the text, so hovering anywhere on the row shows the reason.
  for (int column = 0; column < sListViewPDF_->columnCount(); ++column)
    if (QTableWidgetItem* item = sListViewPDF_->item(row, column)) item->setToolTip(text);
}

void TMainForm::SetRowStatus(int row, ItemStatus status) {
  QTableWidgetItem* item = sListViewPDF_->item(row, 0);
  // The integer status is stored, and the icon is redrawn from it.
  item->setData(kStatusRole, static_cast<int>(status));
  item->setIcon(StatusIcon(status));
}

int TMainForm::SelectedRow() const {
  const QList<QTableWidgetItem*> selected = sListViewPDF_->selectedItems();
  // With single-row selection, the first selected item gives the row; -1 means no row is selected.
  return selected.isEmpty() ? -1 : selected.front()->row();
}

std::vector<std::string> TMainForm::RowPaths() const {
  std::vector<std::string> paths;
  for (int row = 0; row < RowCount(); ++row) paths.push_back(RowPath(row));
  return paths;
}

void TMainForm::AddRow(const TReadRow& read) {
  // Rows are appended, so the new row's index is the old row count.
  const int row = RowCount();
  sListViewPDF_->insertRow(row);
  auto* path = new QTableWidgetItem(FromNativePath(read.path));
  // Only column 0 is checkable, and no column is editable.
  path->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  path->setCheckState(Qt::Checked);
  path->setData(kPasswordRole, FromProgramText(read.password));
  sListViewPDF_->setItem(row, 0, path);
  // The page range starts empty, which means every page.
  const QString cells[] = {QString::number(read.pages), QString::fromStdString(read.sizeText), QString()};
  for (int column = 1; column <= 3; ++column) {
    auto* cell = new QTableWidgetItem(cells[column - 1]);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setTextAlignment(Qt::AlignCenter);
    sListViewPDF_->setItem(row, column, cell);
  }
  // Waiting, in its password form when the file came with a password.
  SetRowStatus(row, WaitingStatus(!read.password.empty()));
  UpdateListState();
}

void TMainForm::CheckRows(const std::function<bool(int)>& checked) {
  if (RowCount() == 0) return;
  // Signals are blocked so that itemChanged does not run UpdateListState once per row; it runs
  // once at the end instead.
  const QSignalBlocker quiet(sListViewPDF_);
  for (int row = 0; row < RowCount(); ++row) SetChecked(row, checked(row));
  UpdateListState();
}

void TMainForm::DeleteRows(const std::function<bool(int)>& doomed) {
  // Starts true when nothing is previewed, so EmptyPreview still resets the pager in that case.
  bool previewGone = previewFile_.empty();
  {
    // Blocked signals stop row removal from firing itemSelectionChanged and starting previews of
    // rows that are about to go.
    const QSignalBlocker quiet(sListViewPDF_);
    // Going backwards keeps the indexes still to be visited valid after each removal.
    for (int row = RowCount() - 1; row >= 0; --row) {
      if (!doomed(row)) continue;
      if (RowPath(row) == previewFile_) previewGone = true;
      sListViewPDF_->removeRow(row);
    }
  }
  if (previewGone) EmptyPreview();
}

void TMainForm::UpdateListState() {
  // pagerAllowed_ ends up true only for a non-empty list.
  pagerAllowed_ = false;
  const bool empty = RowCount() == 0;
  // A list file can only be opened into an empty list, and only saved from a non-empty one.
  Openfilelist1_->setEnabled(empty);
  Savefilelist1_->setEnabled(!empty);
  sLabelListInfo_->setText(QString::number(empty ? 0 : CheckedCount()) + " / " + QString::number(RowCount()));
  if (!empty) pagerAllowed_ = true;
  // During a conversion, the pager stays as LockUserInterface left it.
  if (!Converting()) UpdatePagerState();
  const int selected = SelectedRow();
  // When the selection has moved to a file that is not yet previewed, and no reading job runs, the
  // preview engine is replaced by a fresh one. For a selection change, SelectPDFFromList then
  // renders the new file.
  if (!Reading() && selected >= 0 && !RowPath(selected).empty() && RowPath(selected) != previewFile_) {
    FreePreviewEngine();
    CreatePreviewEngine();
    UpdatePagerState();
  }
}

void TMainForm::UpdateGridLines() { sListViewPDF_->setShowGrid(RowCount() > 0 && Showgrid1_->isChecked()); }

// ---- adding files -------------------------------------------------------

void TMainForm::StartReading(std::vector<std::string> files) {
  // The job is only built here; Start makes it run.
  reading_ = std::make_unique<TReadingPDFsProcess>(this, this, static_cast<TReadingHost&>(*this), dialogs_,
                                                   std::move(files));
  reading_->Start();
}

void TMainForm::WarnNoPdfFiles() { dialogs_.ShowMessage(this, TBoxKind::Warning, kNoPdfFiles, TBoxButtons::Ok); }

void TMainForm::sBitBtnAddPDFClick() {
  if (!Idle()) return;
  FocusList();
  // A cancelled dialog returns no files, and nothing starts.
  std::vector<std::string> files = dialogs_.ChooseOpenFiles(this, kPdfFilter);
  if (!files.empty()) StartReading(std::move(files));
}

void TMainForm::sBitBtnAddFolderClick() {
  if (!Idle()) return;
  FocusList();
  std::optional<std::string> folder = dialogs_.ChooseFolder(this);
  if (!folder) return;
  std::vector<std::string> files = PdfFilesOfFolder(*folder);
  // A folder without PDF files gets a warning instead of an empty job.
  if (files.empty()) return WarnNoPdfFiles();
  StartReading(std::move(files));
}

std::vector<std::string> TMainForm::GatherDropped(const std::vector<std::string>& paths) const {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code ignored;
    // Folders are expanded to their PDF files, and other paths are kept only if they have a PDF
    // extension. An error while checking a path counts as "not a folder".
    if (std::filesystem::is_directory(path, ignored)) {
      for (std::string& file : PdfFilesOfFolder(path)) files.push_back(std::move(file));
    } else if (HasPdfExtension(path)) {
      files.push_back(path);
    }
  }
  return files;
}

void TMainForm::FilesDropped(const std::vector<std::string>& paths) {
  // Drops are refused while a preview renders, as well as whenever the window is not idle.
  if (!Idle() || Rendering()) return;
  raise();
  activateWindow();
  std::vector<std::string> files = GatherDropped(paths);
  if (files.empty()) return WarnNoPdfFiles();
  StartReading(std::move(files));
}

void TMainForm::Openfilelist1Click() {
  // The enabled check also covers Ctrl+O, which calls this method directly: a list opens only into
  // an empty list.
  if (!Idle() || !Openfilelist1_->isEnabled()) return;
  std::optional<std::string> file = dialogs_.ChooseOpenFile(this, kListFilter, ".lst", "Open PDF file list");
  if (!file) return;
  try {
    // An unopenable file throws from ReadWholeFile; its message is shown and no job starts.
    StartReading(ReadableListEntries(ListFileLines(ReadWholeFile(*file))));
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, TBoxKind::Error, error.what(), TBoxButtons::Ok);
  }
}

// A list file may name files that have gone or were replaced since it was
// written: they are left out, named once with the reason, and the rest is read.
std::vector<std::string> TMainForm::ReadableListEntries(std::vector<std::string> lines) {
  std::string skipped;
  // Lines without a PDF extension stay for the reading job. PDF lines that have an
  // UnreadableFileReason are removed and collected for a single warning.
  std::erase_if(lines, [&](const std::string& line) {
    if (!HasPdfExtension(line)) return false;  // the reading job passes over these silently
    const std::string reason = UnreadableFileReason(line);
    if (!reason.empty()) skipped += "\r\n" + line + " (" + reason + ")";
    return !reason.empty();
  });
  if (!skipped.empty())
    dialogs_.ShowMessage(this, TBoxKind::Warning,
                         "These files of the list could not be read and were skipped:\r\n" + skipped, TBoxButtons::Ok);
  return lines;
}

void TMainForm::Savefilelist1Click() {
  // Ctrl+S calls this directly as well, so this check blocks saving an empty list.
  if (!Savefilelist1_->isEnabled()) return;
  std::optional<std::string> chosen = dialogs_.ChooseSaveFile(this, kListFilter, ".lst", "Save PDF file list");
  if (!chosen) return;
  try {
    // The list is built from every row, checked or not.
    WriteWholeFile(ListFileName(*chosen), ListFileText(RowPaths()));
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, TBoxKind::Error, error.what(), TBoxButtons::Ok);
  }
}

void TMainForm::Defaultviewer1Click() {
  const int selected = SelectedRow();
  // Opens the selected row's file with the desktop's default program.
  if (RowCount() > 0 && selected >= 0) shell_.OpenInShell(std::string(TrimBlanks(RowPath(selected))));
}

// ---- list commands ------------------------------------------------------

void TMainForm::sBitBtnRemoveClick() {
  if (!Idle()) return;
  FocusList();
  if (RowCount() == 0) return;
  if (dialogs_.ShowMessage(this, TBoxKind::Confirmation, "Are you sure you want to\r\nremove all selected items?",
                           TBoxButtons::YesNo) != TBoxAnswer::Yes)
    return;
  // The checked rows are the ones removed.
  DeleteRows([this](int row) { return Checked(row); });
  // An emptied list puts the pager back to page 1.
  if (RowCount() == 0) SetPager(1);
  UpdateListState();
  UpdateGridLines();
  UpdatePreviewHint();
}

void TMainForm::sBitBtnClearClick() {
  if (!Idle()) return;
  FocusList();
  if (RowCount() == 0) return;
  if (dialogs_.ShowMessage(this, TBoxKind::Confirmation, "Are you sure you want\r\nto remove all items?",
                           TBoxButtons::YesNo) != TBoxAnswer::Yes)
    return;
  DeleteRows([](int) { return true; });
  SetPager(1);
  UpdateListState();
  UpdateGridLines();
  UpdatePreviewHint();
}

void TMainForm::Removeduplications1Click() {
  if (!Idle() || RowCount() == 0) return;
  // A linear search over earlier paths keeps each first occurrence and marks later equal paths.
  std::vector<std::string> seen;
  const std::vector<std::string> paths = RowPaths();
  std::vector<bool> duplicate(paths.size(), false);
  for (size_t i = 0; i < paths.size(); ++i) {
    // Exact comparison: paths that differ in letter case are different files.
    duplicate[i] = std::find(seen.begin(), seen.end(), paths[i]) != seen.end();
    if (!duplicate[i]) seen.push_back(paths[i]);
  }
  // any only picks which message is shown after the removal.
  const bool any = std::find(duplicate.begin(), duplicate.end(), true) != duplicate.end();
  // The first of equal rows stays, so the preview file's row is never the one gone.
  DeleteRows([&](int row) { return duplicate[static_cast<size_t>(row)]; });
  UpdateListState();
  UpdateGridLines();
  // A message is shown even when nothing was removed.
  dialogs_.ShowMessage(this, TBoxKind::Information, any ? "Duplications removed!" : "There are no duplicates!",
                       TBoxButtons::Ok);
}

void TMainForm::sButtonSelectAllClick() {
  FocusList();
  CheckRows([](int) { return true; });
}

void TMainForm::sButtonDeselectAllClick() {
  FocusList();
  CheckRows([](int) { return false; });
}

void TMainForm::sButtonInverseSelectionClick() {
  FocusList();
  // Each row's current state is read inside CheckRows; with signals blocked, nothing updates
  // between rows.
  CheckRows([this](int row) { return !Checked(row); });
}

void TMainForm::SelectForStatus(ItemStatus status) {
  CheckRows([this, status](int row) { return BaseStatus(RowStatus(row)) == status; });
}

void TMainForm::sListViewPDFClick(int row, int column) {
  // Only a click in the page range column asks for a range; clicks in other columns only select.
  if (!Idle() || column != static_cast<int>(TListColumn::PageRange) || row < 0) return;
  std::optional<std::string> range =
      dialogs_.AskText(this, "Page Range setting", PageRangePrompt(RowPath(row)), RowRange(row));
  // Cancel keeps the old range. An entered range is stored trimmed, so a blank entry clears it.
  if (range) SetRowRange(row, std::string(TrimBlanks(*range)));
}

void TMainForm::Settoall1Click() {
  if (!Idle() || RowCount() == 0) return;
  std::optional<std::string> range =
      dialogs_.AskText(this, "Page range setting", "Please enter the page range for all items!\r\n", {});
  if (!range) return;
  for (int row = 0; row < RowCount(); ++row) SetRowRange(row, std::string(TrimBlanks(*range)));
}

void TMainForm::Resetall1Click() {
  if (!Idle()) return;
  // An empty range means every page, for each row.
  for (int row = 0; row < RowCount(); ++row) SetRowRange(row, {});
}

// ---- reading job --------------------------------------------------------

void TMainForm::SetControlsEnabled(bool enabled) {
  // The preview buttons and the pager are left out; UpdatePagerState and the lock methods set
  // those.
  for (QWidget* control : std::initializer_list<QWidget*>{
           sPageControl_, sBitBtnAddPDF_, sBitBtnAddFolder_, sBitBtnRemove_, sBitBtnClear_, sBitBtnHelp_,
           sBitBtnAbout_, sListViewPDF_, sRadioButtonFormatted_, sRadioButtonWithTabs_, sCheckBoxIncludeImages_,
           sCheckBoxStopOnError_, sFilenameEditOutput_, sBitBtnClearOutput_, sCheckBoxOpen_, sButtonSelectAll_,
           sButtonDeselectAll_, sButtonInverseSelection_})
    control->setEnabled(enabled);
}

// Start turns into Stop, which sBitBtnStartClick uses to stop the reading or the conversion.
void TMainForm::ShowStatusLabels(const char* processing) {
  sLabelFXProcessing_->setText(QString::fromLatin1(processing));
  sLabelFXProcessing_->show();
  sLabelFXCurrentPDF_->clear();
  sLabelFXCurrentPDF_->show();
  sBitBtnStart_->setText(QStringLiteral("Stop"));
  sBitBtnStart_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
}

// Returns the status bar and the Start button to their idle look; the caller sets the gauge range.
void TMainForm::HideStatusLabels() {
  sLabelFXProcessing_->hide();
  sLabelFXProcessing_->setText(QStringLiteral("Processing:"));
  sLabelFXCurrentPDF_->hide();
  sGaugeProcess_->setTextVisible(false);
  sGaugeProcess_->setValue(0);
  sBitBtnStart_->setText(QStringLiteral("Start"));
  sBitBtnStart_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
}

void TMainForm::LockForReading() {
  SetControlsEnabled(false);
  sBitBtnPreviewPrev_->setEnabled(false);
  sBitBtnPreviewNext_->setEnabled(false);
  UpdatePagerState();
  ShowStatusLabels("Reading PDF:");
  sGaugeProcess_->setRange(0, 100);
  sGaugeProcess_->setValue(0);
  // The focus goes to Start, the one control left enabled, which now reads Stop.
  sBitBtnStart_->setFocus();
}

void TMainForm::UnlockAfterReading() {
  SetControlsEnabled(true);
  // The pager is refreshed only for a non-empty list.
  if (RowCount() > 0) UpdatePagerState();
  HideStatusLabels();
  UpdateGridLines();
}

void TMainForm::ShowReadingProgress(int percent, const std::string& path) {
  sGaugeProcess_->setTextVisible(true);
  sGaugeProcess_->setValue(percent);
  ShowShortenedPath(path);
}

void TMainForm::ReadingFinished() {
  TReadingPDFsProcess* finished = reading_.get();
  if (finished == nullptr) return;  // the window is closing
  // After the job's last call has returned, so the job is freed from here, not from itself.
  QTimer::singleShot(0, this, [this, finished] {
    // A newer job may have replaced reading_ before the timer fired; only the job that finished is
    // freed.
    if (reading_.get() != finished) return;
    reading_.reset();
    // The list state is refreshed once the job is gone.
    UpdateListState();
  });
}

void TMainForm::ShowShortenedPath(const std::string& path) {
  // Width left for the path: the status bar minus the gauge, the caption, the link and 40 pixels
  // of spacing, never below zero.
  const int available = std::max(0, statusBar()->width() - sGaugeProcess_->width() - sLabelFXProcessing_->width() -
                                        sLabelFXWebpage_->width() - 40);
  const QFontMetrics metrics(sLabelFXCurrentPDF_->font());
  const QString full = FromNativePath(path);
  // Example: a 60-character path that is too wide becomes its first 12 characters, "... " and its
  // last 59 characters, then 58, and so on until it fits. If nothing fits, keep runs down to 0 and
  // only the head and "... " remain.
  QString text = full;
  // The head of the path, "... " and ever fewer of its last characters.
  for (qsizetype keep = full.size() - 1; metrics.horizontalAdvance(text) > available && keep >= 0; --keep)
    text = full.left(kPathHeadLength) + QStringLiteral("... ") + full.right(keep);
  sLabelFXCurrentPDF_->setText(text);
  sLabelFXCurrentPDF_->show();
}

// ---- preview ------------------------------------------------------------

int TMainForm::PageCount() const { return sDecimalSpinEditPDFPager_->maximum(); }

void TMainForm::WaitForRendering() {
  // Blocks until the current render, if there is one, has finished.
  if (rendering_) rendering_->Wait();
}

void TMainForm::SelectPDFFromList() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  const std::string path = RowPath(selected);
  // Selecting the file already previewed does not restart its render.
  if (path.empty() || path == previewFile_) return;
  // The previous render must end before previewFile_ and the password change underneath it.
  WaitForRendering();
  previewFile_ = path;
  currentPage_ = 1;
  previewPassword_ = RowPassword(selected);
  // previewOpen_ stays false until SetPageCount reports the file open, which keeps the page
  // buttons off in the meantime.
  previewOpen_ = false;
  StartRendering(previewFile_, previewPassword_);
  // With pagerAllowed_ off while the spin box goes to 1, the change cannot start a second render.
  pagerAllowed_ = false;
  SetPager(1);
  pagerAllowed_ = true;
  UpdatePagerState();
}

void TMainForm::StartRendering(const std::string& file, const std::string& password) {
  // Nothing renders during a reading job or without an engine.
  if (Reading() || !previewEngine_) return;
  WaitForRendering();
  rendering_ = std::make_unique<TRenderingPageProcess>(this, static_cast<TRenderingHost&>(*this), *previewEngine_,
                                                        file, password);
  rendering_->Start();
}

void TMainForm::SetPageCount(int pages) {
  // Marks the file as open, which UpdatePagerState needs before it enables the page buttons.
  previewOpen_ = true;
  {
    // Blocked so that lowering the maximum, which may also lower the value, does not start a
    // render through valueChanged.
    const QSignalBlocker quiet(sDecimalSpinEditPDFPager_);
    // A file that reports 0 pages still gets a maximum of 1.
    sDecimalSpinEditPDFPager_->setMaximum(std::max(1, pages));
  }
  UpdatePagerState();
}

void TMainForm::ShowRenderingError(const std::string& text) {
  dialogs_.ShowMessage(this, TBoxKind::Error, text, TBoxButtons::Ok);
}

void TMainForm::DrawPreview(const std::string& errorText) {
  if (!errorText.empty()) {
    // The file did not open: the pager waits for one that does.
    ShowRenderingFailure();
    return UpdatePagerState();
  }
  QImage page = DrawCurrentPage();
  if (page.isNull()) return ShowRenderingFailure();
  tImage32Preview_->SetPicture(std::move(page));
  tImage32Preview_->show();
  // The hint is cleared, since the view now covers the label.
  sPanelContent_->clear();
  sLabelZoom_->show();
  PreviewResize();
}

// The page as a picture; a null one when the engine failed or wrote bytes
// that are no picture. An error the renderer caught on the page leaves it
// drawn as far as it got, which is shown.
QImage TMainForm::DrawCurrentPage() {
  // Nothing may escape into the event loop.
  try {
    TMemoryStream picture;
    // The page is drawn at the view's horizontal logical DPI, rounded to a whole number.
    const auto dpi = static_cast<int32_t>(std::lround(tImage32Preview_->logicalDpiX()));
    // A zero result counts as a failure and gives a null picture.
    if (previewEngine_->DrawPageToStream(dpi, currentPage_, 0, picture) == 0) return {};
    // The stream is decoded as BMP; bytes that are not a BMP picture decode to a null image.
    return QImage::fromData(picture.Memory(), static_cast<int>(picture.GetSize()), "BMP");
  } catch (const std::exception&) {
    return {};
  }
}

// The message lies behind the view, so the view goes: an earlier page left
// standing would hide it and pass for this one. The pager stays as it was,
// so the user can turn to a page that draws.
void TMainForm::ShowRenderingFailure() {
  tImage32Preview_->ClearPicture();
  tImage32Preview_->hide();
  sLabelZoom_->clear();
  sPanelContent_->setText(QString::fromLatin1(kRenderingError));
}

void TMainForm::PreviewResize() {
  const QImage& picture = tImage32Preview_->Picture();
  // Without a picture, the zoom text is cleared and the view hides.
  if (picture.width() == 0 || picture.height() == 0) {
    sLabelZoom_->clear();
    tImage32Preview_->hide();
    return;
  }
  // Fits the page inside the view without enlarging it: the smaller of the two ratios, capped at
  // 1. Example: a 1700×2200 page in a 500×550 view takes min(0.294, 0.25, 1) = 0.25, shown as
  // "Zoom: 25 %".
  const double scale = std::min({static_cast<double>(tImage32Preview_->height()) / picture.height(),
                                  static_cast<double>(tImage32Preview_->width()) / picture.width(), 1.0});
  tImage32Preview_->SetScale(scale);
  const long percent = std::lround(scale * 100);
  // A scale that rounds to 0 percent shows no number.
  sLabelZoom_->setText(QStringLiteral("Zoom: ") + (percent == 0 ? QString() : QString::number(percent)) +
                       QStringLiteral(" %  "));
}

// Changing the value fires valueChanged and so runs sDecimalSpinEditPDFPagerChange, unless signals
// are blocked; setting the value it already has fires nothing.
void TMainForm::SetPager(int page) { sDecimalSpinEditPDFPager_->setValue(page); }

void TMainForm::sDecimalSpinEditPDFPagerChange(int value) {
  // Out-of-range values and changes while the window is not idle are ignored, and currentPage_
  // keeps its old page.
  if (!Idle() || RowCount() == 0 || value <= 0 || value > PageCount()) return;
  currentPage_ = value;
  // Without the file open the engine holds another document, whose page would pass for this one's.
  if (pagerAllowed_ && previewOpen_) StartRendering({}, {});
  PreviewResize();
}

void TMainForm::ImagePDFFirstPageClick() {
  // currentPage_ is also set here, because SetPager(1) on a spin box that is already at 1 fires no
  // change.
  currentPage_ = 1;
  SetPager(1);
}

void TMainForm::ImagePDFPrevPageClick() {
  // No turning before the first page; the spin box's change handler updates currentPage_.
  if (currentPage_ - 1 < 1) return;
  SetPager(currentPage_ - 1);
}

void TMainForm::ImagePDFNextPageClick() {
  // No turning past the last page.
  if (currentPage_ + 1 > PageCount()) return;
  SetPager(currentPage_ + 1);
}

void TMainForm::ImagePDFLastPageClick() {
  // Set here too, for the same reason as the first page: the spin box may already show the last
  // page.
  currentPage_ = PageCount();
  SetPager(PageCount());
}

void TMainForm::sBitBtnPreviewPrevClick() {
  FocusList();
  if (!Idle() || RowCount() == 0) return;
  const int selected = SelectedRow();
  // Already at the first row. With no row selected, Previous starts from the last row.
  if (selected == 0) return;
  sListViewPDF_->selectRow(selected < 0 ? RowCount() - 1 : selected - 1);
}

void TMainForm::sBitBtnPreviewNextClick() {
  FocusList();
  if (!Idle() || RowCount() == 0) return;
  const int selected = SelectedRow();
  if (selected == RowCount() - 1) return;
  // Already at the last row. With no row selected, Next starts from the first row.
  sListViewPDF_->selectRow(selected < 0 ? 0 : selected + 1);
}

void TMainForm::UpdatePagerState() {
  // The page buttons need an opened file. The document buttons only need pagerAllowed_ and no
  // reading job running.
  const bool withFile = pagerAllowed_ && !previewFile_.empty() && previewOpen_;
  sBitBtnPreviewPrev_->setEnabled(pagerAllowed_ && !Reading());
  sBitBtnPreviewNext_->setEnabled(pagerAllowed_ && !Reading());
  for (QWidget* pager : std::initializer_list<QWidget*>{ImagePDFFirstPage_, ImagePDFPrevPage_, ImagePDFNextPage_,
                                                        ImagePDFLastPage_, sDecimalSpinEditPDFPager_})
    pager->setEnabled(withFile);
  // With the pager off, the view and the zoom text hide, except during a conversion, which leaves
  // the preview standing.
  if (pagerAllowed_) {
    sLabelZoom_->show();
    if (!tImage32Preview_->Picture().isNull()) tImage32Preview_->show();
  } else if (!Converting()) {
    sLabelZoom_->hide();
    tImage32Preview_->hide();
  }
}

void TMainForm::UpdatePreviewHint() {
  // A visible view covers the label, so its text would not be seen. Otherwise the hint shows only
  // for a non-empty list with no selection.
  if (tImage32Preview_->isVisible()) return;
  sPanelContent_->setText(RowCount() > 0 && SelectedRow() < 0 ? QString::fromLatin1(kClickToPreview) : QString());
}

void TMainForm::EmptyPreview() {
  // The running render ends before its file is forgotten.
  WaitForRendering();
  tImage32Preview_->hide();
  tImage32Preview_->ClearPicture();
  previewFile_.clear();
  previewOpen_ = false;
  sLabelZoom_->clear();
  pagerAllowed_ = false;
  SetPager(1);
  UpdatePagerState();
}

// A hover swaps the highlighted copy's icon onto the button.
void TMainForm::ImagePDFFirstPageMouseMove() { ImagePDFFirstPage_->setIcon(ImagePDFFirstPageBorder_->icon()); }
void TMainForm::ImagePDFPrevPageMouseMove() { ImagePDFPrevPage_->setIcon(ImagePDFPrevPageBorder_->icon()); }
void TMainForm::ImagePDFNextPageMouseMove() { ImagePDFNextPage_->setIcon(ImagePDFNextPagebBorder_->icon()); }
void TMainForm::ImagePDFLastPageMouseMove() { ImagePDFLastPage_->setIcon(ImagePDFLastPageBorder_->icon()); }

void TMainForm::sPanel10MouseMove() {
  // Moving over the panel but off the buttons puts back all four normal pictures.
  ImagePDFFirstPage_->setIcon(pagerPictures_[0]);
  ImagePDFPrevPage_->setIcon(pagerPictures_[1]);
  ImagePDFNextPage_->setIcon(pagerPictures_[2]);
  ImagePDFLastPage_->setIcon(pagerPictures_[3]);
}

// Each watched object leads to at most one handler; other objects are ignored.
void TMainForm::PagerMouseMove(const QObject* watched) {
  if (watched == sPanel10_) sPanel10MouseMove();
  if (watched == ImagePDFFirstPage_) ImagePDFFirstPageMouseMove();
  if (watched == ImagePDFPrevPage_) ImagePDFPrevPageMouseMove();
  if (watched == ImagePDFNextPage_) ImagePDFNextPageMouseMove();
  if (watched == ImagePDFLastPage_) ImagePDFLastPageMouseMove();
}

bool TMainForm::ArrowKey(const QKeyEvent& event) {
  // Not consumed when the pager is off or the window is not idle, so the arrow key still reaches
  // the focused widget.
  if (!pagerAllowed_ || !Idle()) return false;
  // A press and its release are two events; the page turns on the first,
  // so one press turns one page.
  const bool turn = arrowToggle_;
  arrowToggle_ = !arrowToggle_;
  // Left turns back and Right turns forward, both kept within 1 to PageCount.
  if (turn) (event.key() == Qt::Key_Left ? ImagePDFPrevPageClick() : ImagePDFNextPageClick());
  return true;
}

// ---- shortcuts and drops ------------------------------------------------

bool TMainForm::FormShortCut(const QKeyEvent& event) {
  // Without Ctrl, only the arrows are handled. With Ctrl, only key presses act, and releases pass
  // on.
  const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
  if (!ctrl) {
    const bool arrow = event.key() == Qt::Key_Left || event.key() == Qt::Key_Right;
    return arrow && ArrowKey(event);
  }
  if (event.type() != QEvent::KeyPress) return false;
  switch (event.key()) {
    case Qt::Key_A:
      // Each Ctrl shortcut is consumed even when its command is blocked, so the focused widget
      // never acts on it as well.
      if (Idle()) sBitBtnAddPDF_->click();
      return true;
    case Qt::Key_F:
      if (Idle()) sBitBtnAddFolder_->click();
      return true;
    case Qt::Key_B:
      // Open and Save check their own conditions; About runs at any time.
      sBitBtnAboutClick();
      return true;
    case Qt::Key_O:
      Openfilelist1Click();
      return true;
    case Qt::Key_S:
      Savefilelist1Click();
      return true;
    case Qt::Key_V:
      if (Defaultviewer1_->isEnabled()) Defaultviewer1Click();
      return true;
    case Qt::Key_W:
      // Ctrl+W closes the window only when it is idle.
      if (Idle()) close();
      return true;
    default:
      return false;
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Mouse moves go to the hover handling but are never consumed.
  if (type == QEvent::MouseMove) PagerMouseMove(watched);
  // A drag over the list is accepted only when it carries URLs, and the event is consumed either
  // way.
  if (watched == sListViewPDF_->viewport() && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
    return true;
  }
  if (watched == sListViewPDF_->viewport() && type == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> paths;
    // Only local files are taken, as native paths; other URLs are dropped without a word.
    for (const QUrl& url : drop->mimeData()->urls())
      if (url.isLocalFile()) paths.push_back(ToNativePath(url.toLocalFile()));
    drop->acceptProposedAction();
    FilesDropped(paths);
    return true;
  }
  // Key events count only for widgets inside this window and only while no modal dialog is open.
  // FormShortCut's answer decides whether the event is consumed.
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this && QApplication::activeModalWidget() == nullptr)
    return FormShortCut(*static_cast<QKeyEvent*>(event));
  return QMainWindow::eventFilter(watched, event);
}

// ---- help and About -----------------------------------------------------

void TMainForm::Website1Click() { shell_.OpenInShell(website_); }

void TMainForm::sBitBtnAboutClick() {
  FocusList();
  // The pro About box has no click-through: its labels are plain.
  dialogs_.ShowAbout(this, {kProEditionTitle, installedVersion_, "http://" + webHost_ + "/",
                            "Professional Orvandel/DOC document\r\nconversion tool.", TAboutClicks::None});
}

void TMainForm::CommandLineClick() {
  const std::string text = std::string("About command-line support\r\n\r\n") +
                           "  To command-line usage launch OrvandelCL.exe" + "\r\n" +
                           "  to see how it works or please visit this website:" + "\r\n\r\n" + "  http://" +
                           webHost_ + "/" + "\r\n";
  // OK opens the website; Cancel only closes the box.
  if (dialogs_.ShowMessage(this, TBoxKind::Information, text, TBoxButtons::OkCancel) == TBoxAnswer::Ok)
    Website1Click();
}

void TMainForm::Feedback1Click() {
  if (dialogs_.ShowMessage(this, TBoxKind::Information, FeedbackPrompt(true), TBoxButtons::OkCancel) ==
      TBoxAnswer::Ok)
    shell_.OpenInShell(FeedbackAddress(webHost_));
}

// ---- conversion ---------------------------------------------------------

void TMainForm::sFilenameEditOutputClick() {
  if (!Idle()) return;
  // A cancelled folder choice leaves the field as it was.
  if (std::optional<std::string> folder = dialogs_.ChooseFolder(this))
    sFilenameEditOutput_->setText(FromNativePath(*folder));
  FocusList();
}

void TMainForm::sBitBtnClearOutputClick() {
  FocusList();
  sFilenameEditOutput_->clear();
}

void TMainForm::sBitBtnStartClick() {
  FocusList();
  // While converting, this button reads Stop, and a click asks before stopping.
  if (Converting()) {
    if (dialogs_.ShowMessage(this, TBoxKind::Confirmation, kCancelConversionQuestion, TBoxButtons::YesNo) !=
        TBoxAnswer::Yes)
      return;
    // The batch may have ended while the question was up: nothing is left to stop.
    if (!conversion_ || !conversion_->Running()) return;
    // Stop takes effect between rows; the notice tells the user that the current document still
    // finishes.
    conversion_->Stop();
    dialogs_.ShowMessage(this, TBoxKind::Warning, kStopNotice, TBoxButtons::Ok);
    return;
  }
  // During reading, Stop ends the reading job without asking.
  if (Reading()) return reading_->Stop();
  if (!ConversionChecksPass()) return;
  std::vector<TConversionRow> rows = CheckedRows();
  TConversionOptions options = ConversionOptions();
  // Any answer but Yes means nothing is converted.
  if (!ReplaceExistingDocuments(rows, options)) return;
  UpdatePreviewHint();
  StartConversion(std::move(rows), std::move(options));
}

// Nothing a user wrote is replaced unasked: one question for the whole batch.
bool TMainForm::ReplaceExistingDocuments(const std::vector<TConversionRow>& rows, const TConversionOptions& options) {
  // The documents the rows would overwrite, found with the same paths the run uses.
  const std::vector<std::string> existing = ExistingDocuments(rows, options);
  if (existing.empty()) return true;
  return dialogs_.ShowMessage(this, TBoxKind::Confirmation, ReplaceQuestion(existing, options), TBoxButtons::YesNo) ==
         TBoxAnswer::Yes;
}

bool TMainForm::ConversionChecksPass() {
  const char* problem = nullptr;
  // An empty list and a list with nothing checked get separate warnings.
  if (RowCount() == 0)
    problem = "Add at least one PDF file to the list!";
  else if (CheckedCount() == 0)
    problem = "Please select at least one PDF file from the list!";
  if (problem == nullptr) return true;
  dialogs_.ShowMessage(this, TBoxKind::Warning, problem, TBoxButtons::Ok);
  return false;
}

// The run never reads a widget: rows and options are copied before it starts.
std::vector<TConversionRow> TMainForm::CheckedRows() const {
  std::vector<TConversionRow> rows;
  for (int row = 0; row < RowCount(); ++row)
    if (Checked(row)) rows.push_back({row, RowPath(row), RowPassword(row), RowRange(row)});
  return rows;
}

TConversionOptions TMainForm::ConversionOptions() const {
  TConversionOptions options;
  // Kept untrimmed; the run trims it when it derives paths.
  options.outputFolder = ToNativePath(sFilenameEditOutput_->text());
  options.formattedWithTabs = sRadioButtonWithTabs_->isChecked();
  options.includeImages = sCheckBoxIncludeImages_->isChecked();
  options.stopOnError = sCheckBoxStopOnError_->isChecked();
  options.openOutputFolder = sCheckBoxOpen_->isChecked();
  // The engine's folder comes from the settings, not from a widget.
  options.programFolder = settings_.programFolder.string();
  return options;
}

void TMainForm::StartConversion(std::vector<TConversionRow> rows, TConversionOptions options) {
  // A row's mark from an earlier run would make a row this run never reaches look done.
  for (const TConversionRow& row : rows) {
    // The password is trimmed just as the run trims it, so a blank password gets the form the run
    // will also show. Unchecked rows keep their marks.
    SetRowStatus(row.index, WaitingStatus(!TrimBlanks(row.password).empty()));
    SetRowReason(row.index, {});
  }
  // Rows and options are moved into the process; it reads no widget after this point.
  conversion_ = std::make_unique<TConversionProcess>(this, static_cast<TConversionHost&>(*this), std::move(rows),
                                                     std::move(options));
  conversion_->Start();
}

// The run's first posted call locks every control except Start, which now reads Stop, and sizes
// the gauge to the row count; an empty batch still gets a range of 0 to 1.
void TMainForm::LockUserInterface(int total) {
  SetControlsEnabled(false);
  pagerAllowed_ = false;
  UpdatePagerState();
  sGaugeProcess_->setTextVisible(true);
  sGaugeProcess_->setRange(0, std::max(1, total));
  sGaugeProcess_->setValue(0);
  ShowStatusLabels("Processing:");
}

void TMainForm::UnlockUserInterface() {
  // The batch has ended: a Stop question still up has nothing left to stop,
  // and a stop notice nothing left to announce.
  for (const char* box : {kCancelConversionQuestion, kStopNotice}) dialogs_.CloseMessage(this, box);
  SetControlsEnabled(true);
  // The pager returns only for a non-empty list.
  if (RowCount() > 0) {
    pagerAllowed_ = true;
    UpdatePagerState();
  }
  HideStatusLabels();
  // The gauge goes back to the percent range that reading uses.
  sGaugeProcess_->setRange(0, 100);
}

void TMainForm::ShowCurrentRow(int row) {
  // The index is checked against the current list, then the list scrolls to the row being
  // converted.
  if (row >= 0 && row < RowCount()) sListViewPDF_->scrollToItem(sListViewPDF_->item(row, 0));
}

void TMainForm::ShowRowStatus(int row, int status, bool uncheck, const std::string& reason) {
  // Rows or statuses out of range are ignored; kItemStatusCount bounds the integers the worker may
  // send.
  if (row < 0 || row >= RowCount() || status < 0 || status >= kItemStatusCount) return;
  SetRowStatus(row, static_cast<ItemStatus>(status));
  SetRowReason(row, reason);
  // A successful row is unchecked, so a new start skips the rows already converted.
  if (uncheck) SetChecked(row, false);
}

void TMainForm::ShowCurrentFile(const std::string& path) { ShowShortenedPath(path); }

// The gauge counts rows started, so it is full as the last row starts, not when it ends.
void TMainForm::ShowProgress(int started) { sGaugeProcess_->setValue(started); }

void TMainForm::ShowErrorMessage(const std::string& text) {
  dialogs_.ShowMessage(this, TBoxKind::Error, text, TBoxButtons::Ok);
}

void TMainForm::OpenOutputFolder(const std::string& folder) { shell_.OpenInShell(folder); }

void TMainForm::ConversionFinished() {
  TConversionProcess* finished = conversion_.get();
  // The process is freed on a later turn of the event loop, after this last posted call has
  // returned.
  if (finished == nullptr) return;  // the window is closing
  QTimer::singleShot(0, this, [this, finished] {
    // A newer process in conversion_ is left alone.
    if (conversion_.get() == finished) conversion_.reset();
  });
}

}  // namespace orv
