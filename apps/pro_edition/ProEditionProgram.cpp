/*
 * Runs the pro window inside a single-instance guard keyed on the title, so a second launch shows
 * the running-instance message instead.
 */
#include "ProEditionProgram.h"

#include "SingleInstanceProgram.h"

namespace orv {

int RunProEdition(TUserDialogs& dialogs, TDesktopShell& shell, const TProFormSettings& settings) {
  return RunSingleInstance(dialogs, kProEditionTitle, kProInstanceRunning, [&](const TQuitOnSignals& quitOnSignals) {
    TMainForm window(dialogs, shell, settings);
    return ShowAndRun(window, quitOnSignals);
  });
}

}  // namespace orv
