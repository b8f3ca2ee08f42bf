#include "WindowWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <chrono>

namespace orv {

namespace {

constexpr int kWaitSliceMs = 10;
constexpr std::chrono::milliseconds kIdlePause{2};

}  // namespace

TWindowWorker::~TWindowWorker() {
  Stop();
  Wait();
}

void TWindowWorker::Start(std::function<void()> run) {
  running_ = true;
  thread_ = std::thread([this, run = std::move(run)] {
    // The thread's edge: whatever escapes the run still ends it, so the
    // window never waits for a job that is gone.
    try {
      run();
    } catch (...) {
    }
    running_ = false;
  });
}

void TWindowWorker::Wait() {
  while (running_) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kWaitSliceMs);
    std::this_thread::sleep_for(kIdlePause);
  }
  if (thread_.joinable()) thread_.join();
}

void TWindowWorker::Synchronize(const std::function<void()>& call) const {
  QMetaObject::invokeMethod(uiContext_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

}  // namespace orv
