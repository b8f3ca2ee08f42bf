#pragma once

#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <string>

#include "FreeEditionLinks.h"
#include "WebLinks.h"
#include "WebServiceClient.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orv {

class TConversionProcess;
class TDesktopShell;
class TFileNameEdit;
class TInfoToolFolder;
class TUpdateCheckThread;
class TUserDialogs;
struct TConversionOutcome;

// The program's title: caption, registry key and single-instance lock name.
inline constexpr char kFreeEditionTitle[] = "Free Orvandel";

struct TMainFormSettings {
  // Where "pdfi.dat" is: the program's own folder.
  std::filesystem::path programFolder;
  TMakerHosts hosts;
  TServiceTimeouts serviceTimeouts;
};

// The free edition's window: choose a PDF (its page count comes from the
// information tool), choose the Word document, convert on a worker thread.
// Creation reads the registry and starts the update check; StartupFailed
// then says whether the program must end. Destruction waits for a
// conversion under way and stops the update check. Dialogs and shell are
// borrowed and must outlive the window.
class TMainForm : public QMainWindow {
 public:
  TMainForm(TUserDialogs& dialogs, TDesktopShell& shell, TMainFormSettings settings, QWidget* parent = nullptr);
  ~TMainForm() override;

  bool StartupFailed() const { return startupFailed_; }
  // A conversion thread exists: running, or stopped but not yet ended.
  bool ConversionUnderWay() const { return process_ != nullptr; }

  void sBitBtnStartClick();
  void sFilenameEditInputClick();
  void sFilenameEditOutputClick();
  void InputPDFClick();
  void OutputWordClick();
  void sBitBtnAboutClick();
  void About1Click();
  void ClickWebpageFX();

 private:
  void BuildForm();
  void BuildMenu();
  QGroupBox* BuildInputGroup();
  QGroupBox* BuildOutputGroup();
  QGroupBox* BuildOptionsGroup();
  QWidget* BuildButtonRow();
  void BuildStatusBar();
  void ConnectHandlers();

  void FormCreate();
  void FormDestroy();
  bool ReadInstallation();
  void ProbeProEdition();
  void StartUpdateCheck();
  void ShowVideoTutorial();

  void sFilenameEditInputChange();
  void sFilenameEditOutputChange();
  void ClearInput();
  void sButtonOpenPDFClick();
  void sButtonOpenDOCClick();

  bool ConfirmStart();
  void StartConversion();
  void AskToStop();
  void LockUserInterface();
  void UnlockUserInterface();
  void SetInputsEnabled(bool enabled);
  void UpdateStartEnabled();
  void AdvanceGauge(int pagesInRange);
  void CloseStopQuestion();
  void ConversionFinished(const TConversionOutcome& outcome);
  void ShowErrorMessage(std::string text);

  TUserDialogs& dialogs_;
  TDesktopShell& shell_;
  TMainFormSettings settings_;
  TFreeEditionLinks links_;

  std::string installedVersion_ = "1.5";
  std::string website_;
  std::string proInstallPath_;
  std::string inputPassword_;
  bool running_ = false;  // user-interface thread only
  bool startupFailed_ = false;

  std::unique_ptr<TInfoToolFolder> toolFolder_;
  std::unique_ptr<TUpdateCheckThread> updateCheck_;
  std::unique_ptr<TConversionProcess> process_;

  QMenu* FileMenu_ = nullptr;
  QMenu* EditMenu_ = nullptr;
  QMenu* HelpMenu_ = nullptr;
  QAction* InputPDF_ = nullptr;
  QAction* OutputWord_ = nullptr;
  QAction* StartConversion1_ = nullptr;
  QAction* AutoSetOutputFolder_ = nullptr;
  QAction* Videotutorial1_ = nullptr;
  QAction* GetProVersion1_ = nullptr;

  TFileNameEdit* sFilenameEditInput_ = nullptr;
  QToolButton* sButtonOpenPDF_ = nullptr;
  QLineEdit* sEditPageCount_ = nullptr;
  QLineEdit* sEditPageRange_ = nullptr;
  QPushButton* sBitBtnPlayVideo_ = nullptr;
  TFileNameEdit* sFilenameEditOutput_ = nullptr;
  QToolButton* sButtonOpenDOC_ = nullptr;
  QRadioButton* sRadioButtonFormatted_ = nullptr;
  QRadioButton* sRadioButtonFormattedTabs_ = nullptr;
  QCheckBox* sCheckBoxIncludeImages_ = nullptr;
  QCheckBox* sCheckBoxOpenAfter_ = nullptr;
  QPushButton* sBitBtnStart_ = nullptr;
  QPushButton* sBitBtnGetProVersion_ = nullptr;
  QPushButton* sBitBtnAbout_ = nullptr;
  QPushButton* sBitBtnHelp_ = nullptr;
  QProgressBar* sGaugeProcess_ = nullptr;
  QLabel* sLabelFXWebpage_ = nullptr;
  QToolButton* ImageDonate_ = nullptr;
  QToolButton* ImageSocialFacebook_ = nullptr;
  QToolButton* ImageSocialTwitter_ = nullptr;
  QToolButton* ImageSocialGoogleP_ = nullptr;
};

}  // namespace orv
