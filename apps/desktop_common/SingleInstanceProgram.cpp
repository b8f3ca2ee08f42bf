#include "SingleInstanceProgram.h"

#include <cstdio>

#include "InstanceLock.h"
#include "UserDialogs.h"

namespace orv {

namespace {

// Also on the terminal, for a start from a shell or a script.
void Refuse(TUserDialogs& dialogs, TBoxKind kind, const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  dialogs.ShowMessage(nullptr, kind, message, TBoxButtons::Ok);
}

}  // namespace

int RunSingleInstance(TUserDialogs& dialogs, const char* title, const std::string& runningWarning,
                      const std::function<int(const TQuitOnSignals&)>& runWindow) {
  // Before the first box: a signal from now on ends a box that is up, and
  // the event loop as soon as it runs.
  TQuitOnSignals quitOnSignals;
  // Held until the window has closed and the program ends.
  TInstanceLock lock(title);
  if (!lock.Problem().empty()) {
    Refuse(dialogs, TBoxKind::Error, lock.Problem());
    return 1;
  }
  if (!lock.Acquired()) {
    Refuse(dialogs, TBoxKind::Warning, runningWarning);
    return 1;
  }
  QApplication::setApplicationName(QString::fromLatin1(title));
  return runWindow(quitOnSignals);
}

}  // namespace orv
