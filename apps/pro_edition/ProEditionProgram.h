#pragma once

#include "MainWindow.h"

namespace orv {

class TDesktopShell;
class TUserDialogs;

inline constexpr char kProInstanceRunning[] = "An instance of Quenzor Orvandel Pro is already running!";

// The program's run, after the application object exists: refuses a second
// copy, creates the window and runs the event loop until it closes. Answers
// the process's exit code: 0 after a normal end, 1 when another copy runs
// or the installation values are missing.
int RunProEdition(TUserDialogs& dialogs, TDesktopShell& shell, const TProFormSettings& settings);

}  // namespace orv
