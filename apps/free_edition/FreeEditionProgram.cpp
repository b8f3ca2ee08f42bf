#include "FreeEditionProgram.h"

#include "SingleInstanceProgram.h"

namespace orv {

// The window exists only inside the single-instance callback, and its ShowAndRun result is the
// exit code.
int RunFreeEdition(TUserDialogs& dialogs, TDesktopShell& shell, const TMainFormSettings& settings) {
  return RunSingleInstance(dialogs, kFreeEditionTitle, kInstanceRunning, [&](const TQuitOnSignals& quitOnSignals) {
    TMainForm window(dialogs, shell, settings);
    return ShowAndRun(window, quitOnSignals);
  });
}

}  // namespace orv
