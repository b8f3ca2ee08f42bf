/*
 * Builds small pieces both windows share: a menu action with an object name and an optional
 * shortcut, the status bar's progress gauge, and the start-up read of the installed version and
 * website, which reports a missing value through the injected TUserDialogs.
 */
#include "WindowParts.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QProgressBar>

#include "RegistryAccess.h"
#include "UserDialogs.h"

namespace orv {

QAction* AddAction(QMenu* menu, const char* name, const char* caption, const char* shortcut) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(name));
  if (shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
  return action;
}

bool ReadInstallation(TUserDialogs& dialogs, QWidget* owner, const char* productKey, std::string& version,
                      std::string& website) {
  version = ReadInstalledVersion(productKey);
  // The box names the first empty value: "version number!" when Version is empty, and then Website
  // is never read; otherwise "website!".
  const char* missing = "version number!";
  if (!version.empty()) {
    website = ReadInstalledWebsite(productKey);
    missing = "website!";
  }
  if (!version.empty() && !website.empty()) return true;
  dialogs.ShowMessage(owner, TBoxKind::Error,
                      std::string("Could not determinated the application's\r\n") + missing + "\r\n\r\n" +
                          "Please re-install this software!" + "\r\n",
                      TBoxButtons::Ok);
  return false;
}

QProgressBar* NewStatusGauge() {
  auto* gauge = Named(new QProgressBar, "sGaugeProcess");
  // Starts at 0 of 100; AdvanceGauge in the free window later sets the maximum to the pages in
  // range.
  gauge->setRange(0, 100);
  gauge->setValue(0);
  gauge->setFormat(QStringLiteral("%p%"));
  gauge->setTextVisible(false);
  return gauge;
}

}  // namespace orv
