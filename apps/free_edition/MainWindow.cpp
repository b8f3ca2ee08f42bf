/*
 * Builds and drives the free edition's fixed-size window: it picks a PDF and a Word target, counts
 * the PDF's pages with the unpacked info tool, and converts on a TConversionProcess worker. The
 * constructor builds the widgets, wires their signals, then runs FormCreate, which unpacks the
 * tool, reads the installation and starts the update check. A run's state lives in two fields:
 * running_ (a run the user has not stopped) and process_ (a worker still alive). A stopped run
 * keeps process_ until its finished callback resets it, and Start stays disabled in between.
 */
#include "MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <system_error>

#include "CheckForNewVersionProcess.h"
#include "ConversionProcess.h"
#include "DesktopShell.h"
#include "FileNameEdit.h"
#include "InfoToolFolder.h"
#include "PageCountCheck.h"
#include "ProgramText.h"
#include "RegistryAccess.h"
#include "TextHelpers.h"
#include "UpdateCheckThread.h"
#include "UserDialogs.h"
#include "WindowParts.h"

namespace orv {

namespace {

// Filters in the "Description (*.ext)|*.ext" form TUserDialogs expects.
constexpr char kPdfFilter[] = "Portable Document Format (*.pdf)|*.pdf";
constexpr char kDocFilter[] = "Office Word Document (*.doc)|*.doc";
constexpr char kInputHint[] = "Select input PDF file";
constexpr char kEmptyInputHint[] = "Click here to select input PDF file";
constexpr char kEmptyOutputHint[] = "Click here to specify output Word document";
constexpr char kStartCaption[] = "Start Conversion";
constexpr char kStopCaption[] = "Stop Conversion";
constexpr char kStartProCaption[] = "Start Pro Version";
// The converter's error text that ShowErrorMessage recognises; it is swapped for
// kWrongPasswordReworded.
constexpr char kPasswordRequired[] = "Encrypted PDF: Password required for loading";
constexpr char kWrongPasswordReworded[] = "Wrong password! Please try it again!";
// The file-name edits take names of at most this many characters.
constexpr int kLongestFileName = 255;
// Its 255 has to match kLongestFileName, the limit the edits are given in ConnectHandlers.
constexpr char kFileNameTooLong[] =
    "The path of this file is longer than 255 characters! Please choose a file with a shorter path.";

// Whether the file name ends in extension (".pdf"), in any letter case; a
// name that is only the extension counts.
bool HasExtension(std::string_view path, std::string_view extension) {
  // Only the last dot counts, and only when it lies after the last '/': "/a.b/file" has no
  // extension, "x.tar.PDF" matches ".pdf", and ".pdf" alone matches because substr(0) is the whole
  // name.
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  return SameTextIgnoringCase(path.substr(dot), extension);
}

// A file-system error, such as a missing path, reads as false instead of throwing; an empty path
// is refused before the file system is asked.
bool IsFile(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

TMainForm::TMainForm(TUserDialogs& dialogs, TDesktopShell& shell, TMainFormSettings settings, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs),
      shell_(shell),
      settings_(std::move(settings)),
      links_(dialogs, shell, settings_.hosts) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kFreeEditionTitle));
  // The flags offer no maximize button, in keeping with the fixed size BuildForm sets.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // Order matters: ConnectHandlers needs the widgets BuildForm made, and FormCreate writes into
  // those widgets and starts a check whose callbacks use them.
  BuildForm();
  ConnectHandlers();
  FormCreate();
}

// Joins the workers and removes the tool folder before the QMainWindow base deletes the widgets
// their callbacks touch.
TMainForm::~TMainForm() { FormDestroy(); }

// ---- form -------------------------------------------------------------

void TMainForm::BuildForm() {
  BuildMenu();
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->addWidget(BuildInputGroup());
  column->addWidget(BuildOutputGroup());
  column->addWidget(BuildOptionsGroup());
  column->addWidget(BuildButtonRow());
  setCentralWidget(central);
  BuildStatusBar();
  // A fixed border: the window always has the size its contents ask for.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  adjustSize();
  // adjustSize fixes the final size first, so the centring uses the real rect; without a screen
  // the window stays where the system places it.
  if (QScreen* desktop = screen()) move(desktop->availableGeometry().center() - rect().center());
}

void TMainForm::BuildMenu() {
  FileMenu_ = Named(menuBar()->addMenu(QStringLiteral("File")), "FileMenu");
  InputPDF_ = AddAction(FileMenu_, "InputPDF", "Input PDF File", "Ctrl+I");
  OutputWord_ = AddAction(FileMenu_, "OutputWord", "Output Word Document", "Ctrl+O");
  // Same caption as the Start button; ConnectHandlers makes it click that button, so Start and
  // Stop both go through sBitBtnStartClick.
  StartConversion1_ = AddAction(FileMenu_, "StartConversion1", kStartCaption, "Ctrl+S");
  FileMenu_->addSeparator();
  QAction* exitAction = AddAction(FileMenu_, "Exit", "Exit", "Ctrl+W");
  connect(exitAction, &QAction::triggered, this, &QWidget::close);

  EditMenu_ = Named(menuBar()->addMenu(QStringLiteral("Edit")), "EditMenu");
  AutoSetOutputFolder_ = AddAction(EditMenu_, "AutoSetOutputFolder", "Auto Set Output Document");
  AutoSetOutputFolder_->setCheckable(true);
  // Checked by default: a newly accepted PDF then fills the output with the same path ending in
  // .doc.
  AutoSetOutputFolder_->setChecked(true);

  HelpMenu_ = Named(menuBar()->addMenu(QStringLiteral("Help")), "HelpMenu");
  connect(AddAction(HelpMenu_, "Website", "Website"), &QAction::triggered, this, [this] { links_.OpenWebsite(); });
  Videotutorial1_ = AddAction(HelpMenu_, "Videotutorial1", "Video Tutorial");
  // Hidden until the update check calls ShowVideoTutorial.
  Videotutorial1_->setVisible(false);
  connect(Videotutorial1_, &QAction::triggered, this, [this] { links_.OpenVideoTutorial(); });
  connect(AddAction(HelpMenu_, "Feedback1", "Feedback"), &QAction::triggered, this,
          [this] { links_.SendFeedback(this); });
  // No handler here: ConnectHandlers makes it click sBitBtnGetProVersion_, and ProbeProEdition may
  // change its caption.
  GetProVersion1_ = AddAction(HelpMenu_, "GetProVersion1", "Get Pro Version");
  connect(AddAction(HelpMenu_, "Donate1", "Donate", "Ctrl+D"), &QAction::triggered, this,
          [this] { links_.Donate(this); });
  connect(AddAction(HelpMenu_, "About1", "About", "Ctrl+B"), &QAction::triggered, this, &TMainForm::About1Click);
}

QGroupBox* TMainForm::BuildInputGroup() {
  auto* group = Named(new QGroupBox(QStringLiteral("Input PDF File")), "sGroupBoxInput");
  auto* grid = new QGridLayout(group);
  sFilenameEditInput_ = Named(new TFileNameEdit, "sFilenameEditInput", kInputHint);
  sFilenameEditInput_->setMinimumWidth(380);
  sButtonOpenPDF_ = Named(new QToolButton, "sButtonOpenPDF", "View selected PDF file");
  sButtonOpenPDF_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  sEditPageCount_ = Named(new QLineEdit, "sEditPageCount");
  // Read-only: only a successful page count fills it.
  sEditPageCount_->setReadOnly(true);
  sEditPageCount_->setMaximumWidth(70);
  sEditPageRange_ = Named(new QLineEdit, "sEditPageRange");
  sBitBtnPlayVideo_ = Named(new QPushButton(QStringLiteral("Play Video Tutorial")), "sBitBtnPlayVideo");
  // Hidden, like the menu item, until ShowVideoTutorial.
  sBitBtnPlayVideo_->setVisible(false);

  auto* pages = new QHBoxLayout;
  pages->addWidget(new QLabel(QStringLiteral("Page count:")));
  pages->addWidget(sEditPageCount_);
  pages->addWidget(new QLabel(QStringLiteral("Page range:")));
  pages->addWidget(sEditPageRange_, 1);
  auto* example = new QHBoxLayout;
  example->addWidget(new QLabel(QStringLiteral("Example: 1, 3, 5-9  (leave it blank for all)")), 1);
  example->addWidget(sBitBtnPlayVideo_);

  grid->addWidget(sFilenameEditInput_, 0, 0);
  grid->addWidget(sButtonOpenPDF_, 0, 1);
  grid->addLayout(pages, 1, 0, 1, 2);
  grid->addLayout(example, 2, 0, 1, 2);
  return group;
}

QGroupBox* TMainForm::BuildOutputGroup() {
  auto* group = Named(new QGroupBox(QStringLiteral("Output Word Document")), "sGroupBoxOutput");
  auto* row = new QHBoxLayout(group);
  sFilenameEditOutput_ = Named(new TFileNameEdit, "sFilenameEditOutput", "Specify output Word document");
  sButtonOpenDOC_ = Named(new QToolButton, "sButtonOpenDOC", "View converted Word document");
  sButtonOpenDOC_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  row->addWidget(sFilenameEditOutput_, 1);
  row->addWidget(sButtonOpenDOC_);
  return group;
}

QGroupBox* TMainForm::BuildOptionsGroup() {
  auto* group = Named(new QGroupBox(QStringLiteral("Options")), "sGroupBoxOptions");
  auto* row = new QHBoxLayout(group);
  sRadioButtonFormatted_ = Named(new QRadioButton(QStringLiteral("Formatted")), "sRadioButtonFormatted");
  sRadioButtonFormatted_->setChecked(true);
  sRadioButtonFormattedTabs_ = Named(new QRadioButton(QStringLiteral("With Tabs")), "sRadioButtonFormattedTabs");
  sCheckBoxIncludeImages_ = Named(new QCheckBox(QStringLiteral("Include Images")), "sCheckBoxIncludeImages");
  sCheckBoxIncludeImages_->setChecked(true);
  sCheckBoxOpenAfter_ = Named(new QCheckBox(QStringLiteral("Open After Conversion")), "sCheckBoxOpenAfter");
  sCheckBoxOpenAfter_->setChecked(true);
  for (QWidget* option : std::initializer_list<QWidget*>{sRadioButtonFormatted_, sRadioButtonFormattedTabs_,
                                                         sCheckBoxIncludeImages_, sCheckBoxOpenAfter_})
    row->addWidget(option);
  return group;
}

QWidget* TMainForm::BuildButtonRow() {
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  // LockUserInterface swaps this icon and caption for the stop ones, and UnlockUserInterface swaps
  // them back.
  sBitBtnStart_ = Named(new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), kStartCaption), "sBitBtnStart");
  sBitBtnGetProVersion_ = Named(new QPushButton(QStringLiteral("Get Pro Version")), "sBitBtnGetProVersion");
  sBitBtnAbout_ = Named(new QPushButton(QStringLiteral("About")), "sBitBtnAbout");
  sBitBtnHelp_ = Named(new QPushButton(QStringLiteral("Help")), "sBitBtnHelp");
  for (QPushButton* big : {sBitBtnStart_, sBitBtnGetProVersion_, sBitBtnAbout_, sBitBtnHelp_}) {
    big->setMinimumHeight(36);
    row->addWidget(big);
  }
  row->addStretch(1);
  ImageDonate_ = Named(new QToolButton, "ImageDonate", "Donation");
  ImageSocialFacebook_ = Named(new QToolButton, "ImageSocialFacebook", "Facebook");
  ImageSocialTwitter_ = Named(new QToolButton, "ImageSocialTwitter", "Tweet");
  ImageSocialGoogleP_ = Named(new QToolButton, "ImageSocialGoogleP", "Google+");
  ImageDonate_->setText(QStringLiteral("$"));
  ImageSocialFacebook_->setText(QStringLiteral("f"));
  ImageSocialTwitter_->setText(QStringLiteral("t"));
  ImageSocialGoogleP_->setText(QStringLiteral("g+"));
  for (QToolButton* picture : {ImageDonate_, ImageSocialFacebook_, ImageSocialTwitter_, ImageSocialGoogleP_}) {
    picture->setAutoRaise(true);
    row->addWidget(picture);
  }
  return buttons;
}

void TMainForm::BuildStatusBar() {
  statusBar()->setSizeGripEnabled(false);
  sGaugeProcess_ = NewStatusGauge();
  statusBar()->addWidget(sGaugeProcess_, 1);
  sLabelFXWebpage_ = Named(new QLabel, "sLabelFXWebpage");
  // Rich text so the host shows as a link; FormCreate sets an href of "#", and any activation goes
  // to ClickWebpageFX.
  sLabelFXWebpage_->setTextFormat(Qt::RichText);
  sLabelFXWebpage_->setContentsMargins(0, 0, 22, 0);
  statusBar()->addPermanentWidget(sLabelFXWebpage_);
}

void TMainForm::ConnectHandlers() {
  sFilenameEditInput_->SetOnClick([this] { sFilenameEditInputClick(); });
  sFilenameEditOutput_->SetOnClick([this] { sFilenameEditOutputClick(); });
  // One warning box shared by both edits for names over kLongestFileName.
  const auto refuseLongName = [this] {
    dialogs_.ShowMessage(this, TBoxKind::Warning, kFileNameTooLong, TBoxButtons::Ok);
  };
  sFilenameEditInput_->SetLongestName(kLongestFileName, refuseLongName);
  sFilenameEditOutput_->SetLongestName(kLongestFileName, refuseLongName);
  // textChanged fires for typed text and for setText as well, so the output name that
  // sFilenameEditInputChange writes passes through sFilenameEditOutputChange too.
  connect(sFilenameEditInput_, &QLineEdit::textChanged, this, &TMainForm::sFilenameEditInputChange);
  connect(sFilenameEditOutput_, &QLineEdit::textChanged, this, &TMainForm::sFilenameEditOutputChange);
  connect(InputPDF_, &QAction::triggered, this, &TMainForm::InputPDFClick);
  connect(OutputWord_, &QAction::triggered, this, &TMainForm::OutputWordClick);
  // Clicking a disabled button does nothing, so the button's enabled state also governs this menu
  // item.
  connect(StartConversion1_, &QAction::triggered, sBitBtnStart_, &QPushButton::click);
  connect(GetProVersion1_, &QAction::triggered, sBitBtnGetProVersion_, &QPushButton::click);
  connect(sBitBtnStart_, &QPushButton::clicked, this, &TMainForm::sBitBtnStartClick);
  // The Get Pro button shares sBitBtnAboutClick, which starts the installed pro edition or opens
  // its page.
  connect(sBitBtnGetProVersion_, &QPushButton::clicked, this, &TMainForm::sBitBtnAboutClick);
  connect(sBitBtnAbout_, &QPushButton::clicked, this, &TMainForm::sBitBtnAboutClick);
  connect(sBitBtnHelp_, &QPushButton::clicked, this, [this] { links_.OpenWebsite(); });
  connect(sBitBtnPlayVideo_, &QPushButton::clicked, this, [this] { links_.OpenVideoTutorial(); });
  connect(sButtonOpenPDF_, &QToolButton::clicked, this, &TMainForm::sButtonOpenPDFClick);
  connect(sButtonOpenDOC_, &QToolButton::clicked, this, &TMainForm::sButtonOpenDOCClick);
  connect(sLabelFXWebpage_, &QLabel::linkActivated, this, &TMainForm::ClickWebpageFX);
  connect(ImageDonate_, &QToolButton::clicked, this, [this] { links_.Donate(this); });
  connect(ImageSocialFacebook_, &QToolButton::clicked, this, [this] { links_.OpenSocial(TSocialSite::Facebook); });
  connect(ImageSocialTwitter_, &QToolButton::clicked, this, [this] { links_.OpenSocial(TSocialSite::Twitter); });
  connect(ImageSocialGoogleP_, &QToolButton::clicked, this, [this] { links_.OpenSocial(TSocialSite::GooglePlus); });
}

// ---- creation and end ---------------------------------------------------

void TMainForm::FormCreate() {
  // Made first: the page count runs in its folder. A failed unpack leaves Folder() empty, and that
  // empty path is what sFilenameEditInputChange passes on.
  toolFolder_ = std::make_unique<TInfoToolFolder>(settings_.programFolder);
  // A failed read has already shown its error box; the window still finishes building, but no
  // update check starts.
  if (!ReadInstallation()) startupFailed_ = true;
  links_.SetWebsite(website_);
  // Escaped before it goes into the rich-text link, so characters such as & or < show as text.
  QString host = FromProgramText(links_.WebHost()).toHtmlEscaped();
  sLabelFXWebpage_->setText(QStringLiteral("<a href=\"#\">") + host + QStringLiteral("</a>"));
  ProbeProEdition();
  QPalette nearBlack = sBitBtnStart_->palette();
  // Near-black text for the four big buttons, copied from the Start button's palette.
  nearBlack.setColor(QPalette::ButtonText, QColor(13, 13, 13));
  for (QPushButton* big : {sBitBtnStart_, sBitBtnGetProVersion_, sBitBtnAbout_, sBitBtnHelp_})
    big->setPalette(nearBlack);
  // Built and wired but hidden; the Help menu still offers About, and its Website item opens the
  // same page as Help.
  sBitBtnAbout_->hide();
  sBitBtnHelp_->hide();
  // The program ends at once after a failed start: no check may outlive it.
  if (!startupFailed_) StartUpdateCheck();
}

bool TMainForm::ReadInstallation() {
  return orv::ReadInstallation(dialogs_, this, kFreeProductKey, installedVersion_, website_);
}

void TMainForm::ProbeProEdition() {
  try {
    // An exception from the registry read counts as no pro edition, and so does a path that is not
    // an existing regular file.
    proInstallPath_ = ReadInstallPath(kProProductKey);
  } catch (const std::exception&) {
    proInstallPath_.clear();
  }
  if (!IsFile(proInstallPath_)) return;
  // Only the captions change; sBitBtnAboutClick tests the path again on each click.
  sBitBtnGetProVersion_->setText(QString::fromLatin1(kStartProCaption));
  GetProVersion1_->setText(QString::fromLatin1(kStartProCaption));
}

void TMainForm::StartUpdateCheck() {
  // Both run on this window's thread, since this is passed as uiContext.
  TUpdateCheckThread::TCallbacks callbacks{
      [this] { ShowVideoTutorial(); },
      [this](const std::string& prompt) { links_.AskForUpgrade(this, prompt); },
  };
  updateCheck_ = std::make_unique<TUpdateCheckThread>(this, kFreeEditionProfile, settings_.hosts.main,
                                                      installedVersion_, std::move(callbacks),
                                                      settings_.serviceTimeouts);
  // Start runs the check once; FormCreate is the only caller.
  updateCheck_->Start();
}

void TMainForm::ShowVideoTutorial() {
  sBitBtnPlayVideo_->setVisible(true);
  Videotutorial1_->setVisible(true);
}

void TMainForm::FormDestroy() {
  // Closing is no Stop: a conversion under way finishes its document first.
  // What it posts goes with the window, unseen.
  process_.reset();
  updateCheck_.reset();
  // Last, after both workers have been joined: its destructor deletes the unpacked tool and its
  // private folder and releases the owner lock.
  toolFolder_.reset();
}

// ---- input and output files ---------------------------------------------

void TMainForm::sFilenameEditInputClick() {
  // Clearing first means a cancelled dialog leaves the input empty rather than keeping the old
  // name.
  ClearInput();
  InputPDFClick();
}

void TMainForm::InputPDFClick() {
  // Cancel changes nothing; a choice becomes the edit's text in its display form.
  if (auto chosen = dialogs_.ChooseOpenFile(this, kPdfFilter, ".pdf"))
    sFilenameEditInput_->TakeFileName(FromNativePath(*chosen));
}

// Unlike the input, the output keeps its current name when the dialog is cancelled.
void TMainForm::sFilenameEditOutputClick() { OutputWordClick(); }

void TMainForm::OutputWordClick() {
  if (auto chosen = dialogs_.ChooseSaveFile(this, kDocFilter, ".doc"))
    sFilenameEditOutput_->TakeFileName(FromNativePath(*chosen));
}

void TMainForm::ClearInput() {
  sFilenameEditInput_->clear();
  sFilenameEditInput_->setToolTip(QString::fromLatin1(kEmptyInputHint));
  sEditPageCount_->clear();
  sEditPageRange_->clear();
}

void TMainForm::sFilenameEditInputChange() {
  // Every change drops the previous file's password first, even when the new name is refused.
  inputPassword_.clear();
  QString text = sFilenameEditInput_->text();
  std::string path = ToNativePath(text);
  // A name not ending in .pdf empties the input, page count and range; the clear() fires this
  // handler again with an empty name, which clears once more.
  if (!HasExtension(path, ".pdf")) {
    ClearInput();
    return;
  }
  // Brought to the front before the page count, which is given this window as owner for any boxes
  // it shows.
  activateWindow();
  raise();
  std::filesystem::path toolFolder = toolFolder_ ? toolFolder_->Folder() : std::filesystem::path();
  // With no tool folder an empty path is passed.
  TPageCountResult result = TPageCountCheck(dialogs_, this, toolFolder).Run(path);
  // Without a page count the input is cleared just as for a wrong extension.
  if (!result.pageCount) {
    ClearInput();
    return;
  }
  // Kept for StartConversion, which hands it to the worker.
  inputPassword_ = result.password;
  sEditPageCount_->setText(QString::number(*result.pageCount));
  sFilenameEditInput_->setToolTip(text);
  // left(size - 4) drops the ".pdf" checked above, whatever its letter case: "/docs/Report.PDF"
  // becomes "/docs/Report.doc", which then passes sFilenameEditOutputChange.
  if (AutoSetOutputFolder_->isChecked()) sFilenameEditOutput_->setText(text.left(text.size() - 4) + ".doc");
}

void TMainForm::sFilenameEditOutputChange() {
  QString text = sFilenameEditOutput_->text();
  // A name without .doc is wiped rather than corrected; an empty edit also ends up with the
  // empty-output hint.
  if (HasExtension(ToNativePath(text), ".doc")) {
    sFilenameEditOutput_->setToolTip(text);
    return;
  }
  sFilenameEditOutput_->clear();
  sFilenameEditOutput_->setToolTip(QString::fromLatin1(kEmptyOutputHint));
}

void TMainForm::sButtonOpenPDFClick() {
  // Nothing opens while the edit is empty.
  if (!sFilenameEditInput_->text().isEmpty()) shell_.OpenInShell(ToNativePath(sFilenameEditInput_->text()));
}

void TMainForm::sButtonOpenDOCClick() {
  if (!sFilenameEditOutput_->text().isEmpty()) shell_.OpenInShell(ToNativePath(sFilenameEditOutput_->text()));
}

// ---- links and the pro edition --------------------------------------------

void TMainForm::sBitBtnAboutClick() {
  // The path is checked on every click, so a pro edition removed after start-up falls back to the
  // pro page.
  if (IsFile(proInstallPath_))
    shell_.StartProgram(proInstallPath_);
  else
    links_.OpenProPage();
}

void TMainForm::About1Click() { links_.ShowAbout(this, installedVersion_); }

void TMainForm::ClickWebpageFX() { links_.OpenWebsite(); }

// ---- conversion -----------------------------------------------------------

void TMainForm::sBitBtnStartClick() {
  // While a run goes on, the same button asks to stop it.
  if (running_) {
    AskToStop();
    return;
  }
  // A stopped conversion still runs on its thread until it ends.
  if (process_) return;
  // Only a confirmed start creates a process.
  if (ConfirmStart()) StartConversion();
}

void TMainForm::AskToStop() {
  TBoxAnswer answer =
      dialogs_.ShowMessage(this, TBoxKind::Confirmation, kCancelConversionQuestion, TBoxButtons::YesNo);
  // The conversion may have ended while the box was up, or be writing its
  // document: then there is nothing left to stop.
  if (answer != TBoxAnswer::Yes || !running_ || !process_ || !process_->Terminate()) return;
  // running_ false while process_ remains means stopping; Start stays disabled until finished
  // resets process_.
  running_ = false;
  UpdateStartEnabled();
}

bool TMainForm::ConfirmStart() {
  // Names made only of blanks count as empty.
  if (TrimBlanks(ToNativePath(sFilenameEditInput_->text())).empty()) {
    dialogs_.ShowMessage(this, TBoxKind::Warning, "Please specify the input PDF file!", TBoxButtons::Ok);
    return false;
  }
  QString output = sFilenameEditOutput_->text();
  if (TrimBlanks(ToNativePath(output)).empty()) {
    dialogs_.ShowMessage(this, TBoxKind::Warning, "Please specify the output Word document!", TBoxButtons::Ok);
    return false;
  }
  std::error_code ignored;
  // An error from exists counts as a missing file, so no replace question is asked.
  if (!std::filesystem::exists(ToNativePath(output), ignored)) return true;
  // ToShownText keeps the file's name readable in the box, whatever its script.
  std::string question = ToShownText(output) + " already exists." + "\r\n\r\n" + "Do you want to replace it?";
  // No, or a box closed without an answer, cancels the start.
  return dialogs_.ShowMessage(this, TBoxKind::Confirmation, question, TBoxButtons::YesNo) == TBoxAnswer::Yes;
}

void TMainForm::StartConversion() {
  TConversionJob job;
  // Everything the worker needs is read from the widgets now: file names as native paths, the
  // range trimmed and in program text.
  job.inputFile = ToNativePath(sFilenameEditInput_->text());
  job.outputFile = ToNativePath(sFilenameEditOutput_->text());
  // The password the page count accepted for this file, or empty.
  job.password = inputPassword_;
  job.pageRange = std::string(TrimBlanks(ToProgramText(sEditPageRange_->text())));
  job.formattingMode =
      sRadioButtonFormatted_->isChecked() ? TovFormattingMode::fmFormatted : TovFormattingMode::fmFormattedWithTabs;
  job.includeImages = sCheckBoxIncludeImages_->isChecked();
  // In TCallbacks order: pageStarted advances the gauge, stoppedRunReachedPage unlocks the form
  // early after a Stop, documentWriting closes a Stop question, and finished tidies up. No
  // pageEnded hook is passed.
  TConversionProcess::TCallbacks callbacks{
      [this](int pagesInRange) { AdvanceGauge(pagesInRange); },
      [this] { UnlockUserInterface(); },
      [this] { CloseStopQuestion(); },
      [this](const TConversionOutcome& outcome) { ConversionFinished(outcome); },
  };
  // Set here, not on the worker, so that a quick second click is a Stop.
  running_ = true;
  LockUserInterface();
  process_ = std::make_unique<TConversionProcess>(this, std::move(job), std::move(callbacks));
  process_->Start();
}

void TMainForm::LockUserInterface() {
  SetInputsEnabled(false);
  sGaugeProcess_->setTextVisible(true);
  // Back to 0; AdvanceGauge sets the maximum once pages start.
  sGaugeProcess_->setValue(0);
  sBitBtnStart_->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
  sBitBtnStart_->setText(QString::fromLatin1(kStopCaption));
}

void TMainForm::UnlockUserInterface() {
  SetInputsEnabled(true);
  sGaugeProcess_->setTextVisible(false);
  sGaugeProcess_->setValue(0);
  sBitBtnStart_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  sBitBtnStart_->setText(QString::fromLatin1(kStartCaption));
  // After a Stop the inputs return at the first progress event, but Start stays disabled until
  // finished resets process_.
  UpdateStartEnabled();
}

void TMainForm::SetInputsEnabled(bool enabled) {
  // The menus' actions too: their shortcuts would work in a disabled menu.
  for (QMenu* menu : {FileMenu_, EditMenu_, HelpMenu_}) {
    // Greys the menu titles as well as their items.
    menu->menuAction()->setEnabled(enabled);
    for (QAction* action : menu->actions()) action->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           sFilenameEditInput_, sButtonOpenPDF_, sEditPageCount_, sEditPageRange_, sFilenameEditOutput_,
           sButtonOpenDOC_, sRadioButtonFormatted_, sRadioButtonFormattedTabs_, sCheckBoxIncludeImages_,
           sCheckBoxOpenAfter_})
    control->setEnabled(enabled);
}

void TMainForm::UpdateStartEnabled() {
  // Stopping means the user has stopped a worker that is still alive. The menu item also follows
  // the File menu, which SetInputsEnabled turns off while a run locks the form.
  bool stopping = process_ != nullptr && !running_;
  sBitBtnStart_->setEnabled(!stopping);
  StartConversion1_->setEnabled(!stopping && FileMenu_->menuAction()->isEnabled());
}

void TMainForm::AdvanceGauge(int pagesInRange) {
  // Ignores pages a stopped run still reports.
  if (!running_) return;
  // Each call adds one page: with 5 pages in range, the fifth call shows 5 of 5, which is 100%.
  sGaugeProcess_->setMaximum(pagesInRange);
  sGaugeProcess_->setValue(sGaugeProcess_->value() + 1);
}

// Once the document is being written a Stop question still up has nothing
// left to stop.
void TMainForm::CloseStopQuestion() { dialogs_.CloseMessage(this, kCancelConversionQuestion); }

void TMainForm::ConversionFinished(const TConversionOutcome& outcome) {
  // A Stop question still up is closed; it then answers No or Cancel, so AskToStop does nothing.
  CloseStopQuestion();
  // running_ is false here only when the user stopped the run.
  bool stopped = !running_;
  // The thread has posted its last call: this join is immediate.
  process_.reset();
  running_ = false;
  UnlockUserInterface();
  // A stopped run shows neither an error nor the document.
  if (stopped) return;
  if (outcome.failed) {
    ShowErrorMessage(outcome.errorText);
    return;
  }
  // Opens the output only after a run that neither failed nor was stopped.
  if (sCheckBoxOpenAfter_->isChecked()) shell_.OpenInShell(ToNativePath(sFilenameEditOutput_->text()));
}

void TMainForm::ShowErrorMessage(std::string text) {
  // Only this exact text is reworded, and the input is cleared so the file has to be picked again
  // and counted anew.
  if (text == kPasswordRequired) {
    ClearInput();
    text = kWrongPasswordReworded;
  }
  dialogs_.ShowMessage(this, TBoxKind::Error, text, TBoxButtons::Ok);
}

}  // namespace orv
