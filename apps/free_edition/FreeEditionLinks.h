#pragma once

#include <string>

#include "WebLinks.h"

class QWidget;

namespace orv {

class TDesktopShell;
class TUserDialogs;

// Every web page and mail link the free window opens, with the boxes asked
// before some of them. Borrows dialogs and shell; both must outlive it.
class TFreeEditionLinks {
 public:
  TFreeEditionLinks(TUserDialogs& dialogs, TDesktopShell& shell, TMakerHosts hosts);

  // The registry's "Website" value.
  void SetWebsite(std::string website);
  // The host shown in the status bar; the feedback mail goes there.
  std::string WebHost() const;

  void OpenWebsite();
  void OpenVideoTutorial();
  void OpenSocial(TSocialSite site);
  // Information box with OK and Cancel; OK opens the feedback mail link.
  void SendFeedback(QWidget* owner);
  // Information box with OK and Cancel; OK opens the donate page.
  void Donate(QWidget* owner);
  void OpenProPage();
  // Confirmation with Yes and No; Yes opens the website.
  void AskForUpgrade(QWidget* owner, const std::string& prompt);
  // The About box with the free edition's texts; a click through opens the website.
  void ShowAbout(QWidget* owner, const std::string& installedVersion);

 private:
  // Shows the information box and opens target only after OK.
  void OpenAfterOk(QWidget* owner, const std::string& prompt, const std::string& target);

  TUserDialogs& dialogs_;
  TDesktopShell& shell_;
  TMakerHosts hosts_;
  std::string website_;
};

}  // namespace orv
