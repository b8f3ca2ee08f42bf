#pragma once

#include <QApplication>
#include <functional>
#include <string>

#include "QuitOnSignals.h"

namespace orv {

class TUserDialogs;

// A program's run, after the application object exists: refuses a second
// copy of the program titled title (runningWarning on the terminal and in a
// box), then runs runWindow while the lock and the signal handling are held.
// Answers the process's exit code: 1 when refused.
int RunSingleInstance(TUserDialogs& dialogs, const char* title, const std::string& runningWarning,
                      const std::function<int(const TQuitOnSignals&)>& runWindow);

// Shows a created window and runs the event loop until it closes: 1 when its
// start failed, 0 when a signal came first, else the loop's result.
template <typename TWindow>
int ShowAndRun(TWindow& window, const TQuitOnSignals& quitOnSignals) {
  if (window.StartupFailed()) return 1;
  if (quitOnSignals.Received()) return 0;
  window.show();
  return QApplication::exec();
}

}  // namespace orv
