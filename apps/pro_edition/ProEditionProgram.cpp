#include "ProEditionProgram.h"

#include <QApplication>
#include <cstdio>
#include <string>

#include "InstanceLock.h"
#include "QuitOnSignals.h"
#include "UserDialogs.h"

namespace orv {

namespace {

// Also on the terminal, for a start from a shell or a script.
void Refuse(TUserDialogs& dialogs, TBoxKind kind, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  dialogs.ShowMessage(nullptr, kind, message, TBoxButtons::Ok);
}

}  // namespace

int RunProEdition(TUserDialogs& dialogs, TDesktopShell& shell, const TProFormSettings& settings) {
  TQuitOnSignals quitOnSignals;
  // Held until the window has closed and the program ends.
  TInstanceLock lock(kProEditionTitle);
  if (!lock.Problem().empty()) {
    Refuse(dialogs, TBoxKind::Error, lock.Problem());
    return 1;
  }
  if (!lock.Acquired()) {
    Refuse(dialogs, TBoxKind::Warning, kProInstanceRunning);
    return 1;
  }
  QApplication::setApplicationName(QString::fromLatin1(kProEditionTitle));
  TMainForm window(dialogs, shell, settings);
  if (window.StartupFailed()) return 1;
  if (quitOnSignals.Received()) return 0;
  window.show();
  return QApplication::exec();
}

}  // namespace orv
