#include "FreeEditionProgram.h"

#include <QApplication>
#include <cstdio>

#include "InstanceLock.h"
#include "QuitOnSignals.h"
#include "UserDialogs.h"

namespace orv {

int RunFreeEdition(TUserDialogs& dialogs, TDesktopShell& shell, const TMainFormSettings& settings) {
  // Held until the window has closed and the program ends.
  TInstanceLock lock(kFreeEditionTitle);
  if (!lock.Acquired()) {
    // Also on the terminal, for a start from a shell or a script.
    std::fprintf(stderr, "%s\n", kInstanceRunning);
    dialogs.ShowMessage(nullptr, TBoxKind::Warning, kInstanceRunning, TBoxButtons::Ok);
    return 1;
  }
  QApplication::setApplicationName(QString::fromLatin1(kFreeEditionTitle));
  // Before the window unpacks anything: a signal from now on ends the loop
  // as soon as it runs.
  TQuitOnSignals quitOnSignals;
  TMainForm window(dialogs, shell, settings);
  if (window.StartupFailed()) return 1;
  window.show();
  return QApplication::exec();
}

}  // namespace orv
