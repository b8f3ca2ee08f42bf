#include "UpdateCheckThread.h"

#include <QMetaObject>
#include <QObject>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "DesktopShell.h"
#include "UserDialogs.h"

namespace orv {

namespace {

using TUiCall = std::function<void(const TUpdateCheckThread::TCallbacks&)>;

// Shared by the listener and the calls it queued: a queued call may be
// delivered, or dropped, after the listener closed.
struct TCallState {
  explicit TCallState(TUpdateCheckThread::TCallbacks calls) : callbacks(std::move(calls)) {}

  std::mutex mutex;
  std::condition_variable changed;
  TUpdateCheckThread::TCallbacks callbacks;
  bool closing = false;
  std::thread::id runningOn;  // the thread inside a callback, if any
};

// One queued call. The event that carries it holds the only reference, so
// its release (the event delivered or dropped) tells the waiting worker.
class TPendingCall {
 public:
  explicit TPendingCall(std::shared_ptr<TCallState> state) : state_(std::move(state)) {}
  ~TPendingCall() {
    std::lock_guard lock(state_->mutex);
    state_->changed.notify_all();
  }
  TPendingCall(const TPendingCall&) = delete;
  TPendingCall& operator=(const TPendingCall&) = delete;

  // Runs on the user-interface thread, unless the listener closed.
  void Run(const TUiCall& call) {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->closing) return;
      state_->runningOn = std::this_thread::get_id();
    }
    try {
      call(state_->callbacks);
    } catch (...) {
      // The check swallows every failure of its steps; nothing may reach
      // the event loop.
    }
    std::lock_guard lock(state_->mutex);
    state_->runningOn = {};
    state_->changed.notify_all();
  }

 private:
  std::shared_ptr<TCallState> state_;
};

}  // namespace

// Queues the check's calls to a receiver on the user-interface thread and
// waits for them. The receiver, not the caller's object, takes the events,
// so nothing the window frees early is touched from the worker.
class TUpdateCheckThread::TListener : public TUpdateCheckListener {
 public:
  TListener(QObject* uiContext, TCallbacks callbacks) : state_(std::make_shared<TCallState>(std::move(callbacks))) {
    if (uiContext != nullptr) receiver_.moveToThread(uiContext->thread());
  }

  void ShowVideoTutorial() override {
    Call([](const TCallbacks& callbacks) {
      if (callbacks.showVideoTutorial) callbacks.showVideoTutorial();
    });
  }

  void AskForUpgrade(const std::string& prompt) override {
    Call([prompt](const TCallbacks& callbacks) {
      if (callbacks.askForUpgrade) callbacks.askForUpgrade(prompt);
    });
  }

  // No callback starts after this; a waiting worker goes on. A callback
  // running on another thread is waited for; one on this thread (the
  // object destroyed from inside it) cannot be.
  void Close() {
    std::unique_lock lock(state_->mutex);
    state_->closing = true;
    state_->changed.notify_all();
    state_->changed.wait(lock, [&] {
      return state_->runningOn == std::thread::id() || state_->runningOn == std::this_thread::get_id();
    });
  }

 private:
  void Call(TUiCall call);

  std::shared_ptr<TCallState> state_;
  QObject receiver_;
};

void TUpdateCheckThread::TListener::Call(TUiCall call) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->closing) return;
  }
  auto pending = std::make_shared<TPendingCall>(state_);
  std::weak_ptr<TPendingCall> answered = pending;
  QMetaObject::invokeMethod(
      &receiver_, [pending = std::move(pending), call = std::move(call)] { pending->Run(call); }, Qt::QueuedConnection);
  // The reference expires before the call's destructor takes the lock to
  // notify, so checking it under the lock loses no wake-up.
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [&] { return state_->closing || answered.expired(); });
}

void AskForUpgrade(TUserDialogs& dialogs, TDesktopShell& shell, QWidget* owner, const std::string& prompt,
                   const std::string& website) {
  if (dialogs.ShowMessage(owner, TBoxKind::Confirmation, prompt, TBoxButtons::YesNo) == TBoxAnswer::Yes)
    shell.OpenInShell(website);
}

TUpdateCheckThread::TUpdateCheckThread(QObject* uiContext, const TEditionProfile& edition, std::string mainHost,
                                       std::string installedVersion, TCallbacks callbacks, TServiceTimeouts timeouts)
    : listener_(std::make_unique<TListener>(uiContext, std::move(callbacks))),
      process_(std::make_unique<TCheckForNewVersionProcess>(edition, std::move(mainHost), std::move(installedVersion),
                                                            *listener_, timeouts)) {}

TUpdateCheckThread::~TUpdateCheckThread() {
  // Ended before the listener lets a waiting worker go, so it asks nothing more.
  process_->Terminate();
  listener_->Close();
  if (worker_.joinable()) worker_.join();
}

void TUpdateCheckThread::Start() {
  if (worker_.joinable()) return;
  worker_ = std::thread([this] {
    // The check fails quietly; nothing may end the program from here.
    try {
      process_->Execute();
    } catch (...) {
    }
  });
}

}  // namespace orv
