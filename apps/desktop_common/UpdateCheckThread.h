#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CheckForNewVersionProcess.h"
#include "WebServiceClient.h"

class QObject;
class QWidget;

namespace orv {

class TDesktopShell;
class TUserDialogs;

// The upgrade question both editions ask: Yes opens the website.
void AskForUpgrade(TUserDialogs& dialogs, TDesktopShell& shell, QWidget* owner, const std::string& prompt,
                   const std::string& website);

// The start-up update check on a worker thread of its own. The two answers
// the check gives the window run as callbacks on uiContext's thread; the
// worker waits for each, as the check expects, unless the object is being
// destroyed. Create, Start and destroy on the user-interface thread.
class TUpdateCheckThread {
 public:
  struct TCallbacks {
    std::function<void()> showVideoTutorial;
    std::function<void(const std::string& prompt)> askForUpgrade;
  };

  // uiContext names the thread the callbacks run on; edition must outlive
  // the object.
  TUpdateCheckThread(QObject* uiContext, const TEditionProfile& edition, std::string mainHost,
                     std::string installedVersion, TCallbacks callbacks, TServiceTimeouts timeouts = {});
  // Ends a request under way, answers a pending call without running it and
  // joins the worker: returns within about a second. No callback starts
  // after this begins.
  ~TUpdateCheckThread();
  TUpdateCheckThread(const TUpdateCheckThread&) = delete;
  TUpdateCheckThread& operator=(const TUpdateCheckThread&) = delete;

  // Starts the check once; later calls do nothing.
  void Start();

 private:
  class TListener;

  std::unique_ptr<TListener> listener_;
  std::unique_ptr<TCheckForNewVersionProcess> process_;
  std::thread worker_;
};

}  // namespace orv
